// Builds a NuboMap from a little text drawing of the dealt area, for board tests.
#pragma once

#include <string>
#include <vector>

#include "board/NuboMap.h"

namespace boardtext {

// One character per cell of the dealt area; the empty ring around it is implied, so row 0 of the
// drawing is grid row 1.
//   '.'        empty cell
//   'A'..'Z'   a tile of kind 1..26 with blocking value 1
//   'a'..'z'   a tile of kind 1..26 with blocking value 2 (paths cross it)
//   '#'        a tile of a kind no letter uses, blocking value 1
//   '+'        a tile of a kind no letter uses, blocking value 2
constexpr int kOtherKind = 99;

NuboMap makeMap(const std::vector<std::string>& rows);

// Grid cells holding kind letter (either case), in reading order: row by row from the top.
std::vector<MapPosition> cellsOf(const std::vector<std::string>& rows, char letter);

}  // namespace boardtext
