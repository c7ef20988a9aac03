// Level layout files: JSON with the member "tiles", rows of blocking values, top row first.
#include "board/LevelLayout.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <memory>

#include <json/json.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace nubo {

namespace {

// A value counts by the leading decimal integer of its JSON text: an integer reads as itself, a
// string (its text starts with a quote), null or a boolean as 0, 2.5 as 2.
int leadingInteger(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, value);
    long long parsed = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin != end && *begin == ' ') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ec == std::errc::result_out_of_range) {
        // Any size is a blocking value; one past an int's range keeps its sign and blocks.
        return (begin != end && *begin == '-') ? INT_MIN : INT_MAX;
    }
    if (ec != std::errc() || ptr == begin) return 0;
    return static_cast<int>(std::clamp<long long>(parsed, INT_MIN, INT_MAX));
}

}  // namespace

std::string LevelLayout::fileName(int level) {
    char name[48];
    std::snprintf(name, sizeof name, "CSV/level%d.json", level);
    return name;
}

LevelLayout::LevelLayout(int columns, int rows)
    : columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      entries_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), kDefaultEntry) {}

bool LevelLayout::parse(const std::string& text) {
    if (text.empty()) return true;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        engine::log("Failed map  : %s", errors.c_str());
        return false;
    }
    if (!root.isObject() || !root["tiles"].isArray()) {
        engine::log("layout has no \"tiles\" rows; the board is dealt full");
        return true;
    }
    const Json::Value& tiles = root["tiles"];
    bool overflow = tiles.size() > static_cast<Json::ArrayIndex>(rows_);
    const Json::ArrayIndex rowCount = std::min(tiles.size(), static_cast<Json::ArrayIndex>(rows_));
    for (Json::ArrayIndex r = 0; r < rowCount; ++r) {
        const Json::Value& row = tiles[r];
        if (!row.isArray()) continue;  // not a row: its cells keep their default
        overflow = overflow || row.size() > static_cast<Json::ArrayIndex>(columns_);
        const Json::ArrayIndex count = std::min(row.size(), static_cast<Json::ArrayIndex>(columns_));
        for (Json::ArrayIndex c = 0; c < count; ++c) {
            entries_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + c] = leadingInteger(row[c]);
        }
    }
    if (overflow) {
        engine::log("layout is larger than the %d x %d board; the cells beyond it are ignored", columns_, rows_);
    }
    return true;
}

bool LevelLayout::load(int level) {
    return parse(engine::FileUtils::getInstance().getStringFromFile(fileName(level)));
}

int LevelLayout::tileCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](int e) { return e != 0; }));
}

}  // namespace nubo
