// One cell address on a board grid: x counts columns from the left, y rows from the top.
#pragma once

#include <cstdint>

struct MapPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const MapPosition&, const MapPosition&) = default;
};
