// A level's layout: which cells of the dealt area hold a tile, and each tile's blocking value, read
// from the level's JSON file.
#pragma once

#include <string>
#include <vector>

namespace nubo {

class LevelLayout {
public:
    // Every byte 1: a cell the file does not mention holds a tile that blocks paths.
    static constexpr int kDefaultEntry = 16843009;

    // "CSV/level<level>.json".
    static std::string fileName(int level);

    // A full board of default entries, columns x rows, row-major from the top-left cell.
    LevelLayout(int columns, int rows);

    // Reads the text of a layout file over the default entries. Empty text keeps the full board. Text
    // that is not JSON logs "Failed map  : ..." and gives false (the entries are left as they were).
    // Rows or values past the board's size are ignored, with one log line.
    bool parse(const std::string& text);
    // Reads "CSV/level<level>.json" through the engine's file utilities; a missing file keeps the full
    // board.
    bool load(int level);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // columns x rows values, row r (from the top) at r * columns.
    const std::vector<int>& entries() const { return entries_; }
    int entry(int column, int row) const { return entries_[static_cast<size_t>(row * columns_ + column)]; }
    int tileCount() const;

private:
    int columns_;
    int rows_;
    std::vector<int> entries_;
};

}  // namespace nubo
