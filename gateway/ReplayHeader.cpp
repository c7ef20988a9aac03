// Reading the fixed little-endian fields ahead of a replay's zlib body.
#include "gateway/ReplayHeader.h"

namespace nubo::gateway {

namespace {

constexpr std::string_view magic = "NUBORPLY";
constexpr int formatVersion = 1;
constexpr std::size_t maxGameVersion = 64;

// Takes little-endian fields off the front of a byte string; every take fails once one ran short.
class Fields {
public:
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}

    std::uint64_t take(std::size_t size) {
        if (!ok_ || bytes_.size() < size) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t{static_cast<unsigned char>(bytes_[i])} << (8 * i);
        bytes_.remove_prefix(size);
        return v;
    }
    void skip(std::size_t size) {
        if (!ok_ || bytes_.size() < size) {
            ok_ = false;
            return;
        }
        bytes_.remove_prefix(size);
    }
    bool ok() const { return ok_; }
    std::size_t left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
    bool ok_ = true;
};

}  // namespace

bool ReplayHeader::read(std::string_view file, ReplayHeader& out, std::string& why) {
    why = "not a replay";
    if (!file.starts_with(magic)) return false;
    Fields f(file.substr(magic.size()));
    if (f.take(1) != formatVersion) {
        why = "not a replay of format 1";
        return false;
    }
    const auto mode = static_cast<int>(f.take(1));
    const auto versionLength = static_cast<std::size_t>(f.take(1));
    if (!f.ok() || mode > dailyMode || versionLength > maxGameVersion) return false;
    f.skip(versionLength);
    const auto level = static_cast<std::int32_t>(f.take(4));
    f.skip(8 + 4 + 4 + 4);  // seed, level type counter, gems, furthest level
    const auto day = static_cast<std::int64_t>(f.take(8));
    f.skip(4 + 4);  // the design size
    const auto finalScore = static_cast<std::int32_t>(f.take(4));
    f.skip(1 + 4 + 4);  // outcome, frames, body size
    const auto packed = f.take(4);
    if (!f.ok() || packed != f.left()) {
        why = "not a replay: its header is cut short or its size does not match";
        return false;
    }
    out = ReplayHeader{mode, level, day, finalScore};
    why.clear();
    return true;
}

}  // namespace nubo::gateway
