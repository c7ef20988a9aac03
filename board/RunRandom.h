// The random stream of one run: the 48-bit generator of lrand48, seeded as srand48 seeds it, but on a
// state of its own. Dealing, reshuffles, endless feeding, the flips of level type 8, the lightning's
// jitter and the bonus labels' curves all draw from the board's stream, so nothing outside the run (a
// save's key and IV, the daily gift, a promotion pick) can move it, and a run replays from its seed.
#pragma once

#include <array>
#include <cstdint>

namespace nubo {

class RunRandom {
public:
    explicit RunRandom(int64_t seed = 0) { reseed(seed); }

    // As srand48(seed): the same numbers follow as lrand48 would give after it.
    void reseed(int64_t seed);
    // As lrand48(): uniform in [0, 2^31).
    long next();
    // The generator's 48 bits, for comparing two runs.
    uint64_t state() const;

private:
    std::array<unsigned short, 3> x_{};
};

}  // namespace nubo
