// A private lrand48 stream (nrand48 over the run's own state).
#include "board/RunRandom.h"

#include <cstdlib>

namespace nubo {

void RunRandom::reseed(int64_t seed) {
    // srand48 keeps the seed's low 32 bits as the high part of the state, below them 0x330E.
    const auto bits = static_cast<uint32_t>(seed);
    x_ = {0x330E, static_cast<unsigned short>(bits & 0xffff), static_cast<unsigned short>(bits >> 16)};
}

long RunRandom::next() { return nrand48(x_.data()); }

uint64_t RunRandom::state() const {
    return static_cast<uint64_t>(x_[0]) | static_cast<uint64_t>(x_[1]) << 16 | static_cast<uint64_t>(x_[2]) << 32;
}

}  // namespace nubo
