// The replays folder.
#include "play/ReplayStore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "board/PlayStatus.h"
#include "store/PlayMode.h"

namespace nubo {

namespace fs = std::filesystem;

namespace {

// Every value other than the daily and endless modes becomes "normal". The names in bestPath and
// bestOfMode both come from here, so a changed word would leave the files already kept unfound.
const char* modeName(int mode) {
    if (mode == Replay::kDailyMode) return "daily";
    return mode == kEndlessMode ? "endless" : "normal";
}

// The number in "<prefix><digits>.nrp", or -1 for any other name (a file the store did not make).
long long numberIn(const std::string& name, const std::string& prefix) {
    const std::string suffix = ".nrp";
    // The length test comes first so that the subtractions below cannot wrap around. At least one
    // character must stand between prefix and suffix: "last-7.nrp" has 10 characters against 5 + 4
    // and goes on, "last-.nrp" has 9 and is refused.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Twelve digits fit a long long, so std::stoll cannot throw. Letting only digits through also
    // rules out a sign, which keeps -1 free to mean "no number".
    if (digits.empty() || digits.size() > 12 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoll(digits);
}

// Regular files of the folder whose names carry a number after prefix, by that number.
std::vector<std::pair<long long, std::string>> numbered(const std::string& folder, const std::string& prefix) {
    std::vector<std::pair<long long, std::string>> found;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty list instead of an
    // exception; on a first run there is simply nothing kept yet.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // is_regular_file follows links, so a link to a regular file would pass without the second
        // test.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const long long n = numberIn(entry.path().filename().string(), prefix);
        if (n >= 0) found.emplace_back(n, entry.path().string());
    }
    // By number and not by text, so 9 comes before 10. The trimming and keep() rely on it: the
    // front is the oldest entry, the back the newest.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

ReplayStore::ReplayStore(std::string dataFolder) : folder_((fs::path(dataFolder) / kFolder).string()) {}

ReplayStore ReplayStore::inWritablePath() { return ReplayStore(engine::FileUtils::getInstance().getWritablePath()); }

std::string ReplayStore::bestPath(int mode, int level) const {
    return (fs::path(folder_) / ("best-" + std::string(modeName(mode)) + "-" + std::to_string(level) + ".nrp")).string();
}

std::optional<Replay> ReplayStore::readFile(const std::string& path, std::string& error) {
    engine::FileUtils::SavedFile file = engine::FileUtils::readSavedFile(path, kMaxFileBytes);
    if (file.status != engine::FileUtils::ReadStatus::Ok) {
        error = file.status == engine::FileUtils::ReadStatus::TooLarge ? "larger than a replay can be"
                                                                       : (file.reason.empty() ? "cannot be read" : file.reason);
        return std::nullopt;
    }
    return Replay::decode(std::string(file.bytes.begin(), file.bytes.end()), error);
}

bool ReplayStore::write(const std::string& path, const std::string& bytes) const {
    return engine::FileUtils::writeFileAtomically(path, bytes);
}

bool ReplayStore::better(const Replay& candidate, const std::string& keptPath) const {
    std::string error;
    engine::FileUtils::SavedFile file = engine::FileUtils::readSavedFile(keptPath, kMaxFileBytes);
    // Whatever stands in the way of reading the kept file, the candidate wins.
    if (file.status != engine::FileUtils::ReadStatus::Ok) return true;
    std::optional<Replay> kept = Replay::decodeHeader(std::string(file.bytes.begin(), file.bytes.end()), error);
    if (!kept) return true;  // a damaged best is replaced by a whole one
    const bool wonNow = candidate.outcome == kWon;
    const bool wonThen = kept->outcome == kWon;
    // The outcome decides before the score: a win with 300 replaces a loss with 900, and never the
    // other way round.
    if (wonNow != wonThen) return wonNow;
    // On equal scores the earlier run stays.
    return candidate.finalScore > kept->finalScore;
}

bool ReplayStore::keep(const Replay& replay) {
    const std::string bytes = replay.encode();
    // Checked before the folder is touched, so a run that is too large changes nothing on disk.
    if (bytes.size() > kMaxFileBytes) {
        engine::log("replays: a run of %zu bytes is more than a replay may hold; not kept", bytes.size());
        return false;
    }
    if (!engine::FileUtils::createDirectories(folder_)) return false;
    const auto last = numbered(folder_, "last-");
    // One above the highest number, not the count of files: with 6 to 10 kept the new run is 11,
    // and it stays the newest after trimming.
    const long long next = last.empty() ? 1 : last.back().first + 1;
    bool ok = write((fs::path(folder_) / ("last-" + std::to_string(next) + ".nrp")).string(), bytes);
    // After the write, so that the new run counts among the kLastRuns: with 3 to 7 kept and 8 just
    // written, 3 goes.
    trimLastRuns();
    const int level = replay.mode == Replay::kDailyMode ? static_cast<int>(replay.day) : replay.level;
    const std::string best = bestPath(replay.mode, level);
    // write() stands before ok so that the best is stored even when the last run could not be. A
    // failure of either makes the result false.
    if (better(replay, best)) ok = write(best, bytes) && ok;
    if (replay.mode == Replay::kDailyMode) trimDailyBests();
    return ok;
}

void ReplayStore::trimLastRuns() const {
    auto last = numbered(folder_, "last-");
    while (last.size() > static_cast<size_t>(kLastRuns)) {
        engine::FileUtils::removeFile(last.front().second);
        // The entry leaves the list whether or not its file could be removed; otherwise a file
        // that cannot be deleted would keep the loop going forever.
        last.erase(last.begin());
    }
}

void ReplayStore::trimDailyBests() const {
    auto days = numbered(folder_, "best-daily-");
    // The number in these names is the day, so the front of the list is the earliest day and goes
    // first.
    while (days.size() > static_cast<size_t>(kDailyDays)) {
        engine::FileUtils::removeFile(days.front().second);
        days.erase(days.begin());
    }
}

std::optional<Replay> ReplayStore::best(int mode, int level) const {
    std::string error;
    return readFile(bestPath(mode, level), error);
}

std::optional<Replay> ReplayStore::bestOfMode(int mode) const {
    std::optional<Replay> top;
    for (const auto& [level, path] : numbered(folder_, "best-" + std::string(modeName(mode)) + "-")) {
        std::string error;
        std::optional<Replay> r = readFile(path, error);
        // Files that do not decode are passed over. On equal scores the lower level stays, since
        // the list runs upwards.
        if (r && (!top || r->finalScore > top->finalScore)) top = std::move(r);
    }
    return top;
}

std::vector<std::string> ReplayStore::lastRuns() const {
    std::vector<std::string> paths;
    // The list runs from oldest to newest; inserting each path at the front turns it round.
    for (const auto& [n, path] : numbered(folder_, "last-")) paths.insert(paths.begin(), path);
    return paths;
}

}  // namespace nubo
