// Text drawings of boards for tests.
#include "BoardText.h"

#include <cctype>
#include <stdexcept>

namespace boardtext {

namespace {

// Sets both outputs from one drawing character, or throws and leaves them untouched. The letter
// picks the kind and its case only the blocking value: 'C' gives kind 3 and blocking 1, 'c' gives
// kind 3 and blocking 2.
void cellOf(char c, int& kind, int& blocking) {
    if (c == '.') {
        kind = 0;
        blocking = 0;
    } else if (c >= 'A' && c <= 'Z') {
        kind = c - 'A' + 1;
        blocking = 1;
    } else if (c >= 'a' && c <= 'z') {
        kind = c - 'a' + 1;
        blocking = 2;
    } else if (c == '#') {
        kind = kOtherKind;
        blocking = 1;
    } else if (c == '+') {
        kind = kOtherKind;
        blocking = 2;
    } else {
        throw std::invalid_argument(std::string("unknown board character '") + c + "'");
    }
}

}  // namespace

NuboMap makeMap(const std::vector<std::string>& rows) {
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    NuboMap map;
    // The ring adds a cell on each side, so a 3 x 2 drawing makes a 5 x 4 grid and no rows at all
    // make a 2 x 2 one.
    map.initMap(columns + 2, static_cast<int>(rows.size()) + 2);
    for (size_t y = 0; y < rows.size(); ++y) {
        // Must come before the cells are read, as a shorter row would be indexed past its end.
        if (static_cast<int>(rows[y].size()) != columns) throw std::invalid_argument("ragged board");
        for (int x = 0; x < columns; ++x) {
            int kind = 0;
            int blocking = 0;
            cellOf(rows[y][x], kind, blocking);
            map.addNubo(kind, x + 1, static_cast<int>(y) + 1, blocking);
        }
    }
    return map;
}

std::vector<MapPosition> cellsOf(const std::vector<std::string>& rows, char letter) {
    std::vector<MapPosition> cells;
    // The cast is needed because toupper is undefined for negative char values.
    const int want = std::toupper(static_cast<unsigned char>(letter));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (std::toupper(static_cast<unsigned char>(rows[y][x])) == want) {
                cells.push_back({static_cast<int>(x) + 1, static_cast<int>(y) + 1});
            }
        }
    }
    return cells;
}

}  // namespace boardtext
