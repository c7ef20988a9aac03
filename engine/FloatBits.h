// A float's bits as a 32-bit word and back, for binary formats and exact comparisons. (std::bit_cast,
// which the browser build's C++ library lacks.)
#pragma once

#include <cstdint>
#include <cstring>

namespace engine {

inline uint32_t floatBits(float value) {
    static_assert(sizeof(float) == sizeof(uint32_t));
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatFromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace engine
