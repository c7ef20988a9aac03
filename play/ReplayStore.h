// The replays kept in the data folder, in "replays/" beside the record: the best run of every level
// and mode ("best-normal-12.nrp", "best-endless-1.nrp"), of the last kDailyDays daily challenges
// ("best-daily-20447.nrp") and the last kLastRuns runs of any kind ("last-<n>.nrp", the highest n
// the newest). Bounded: at most one best file per level and mode, kDailyDays daily ones, kLastRuns
// last ones, none above kMaxFileBytes. Each file is written whole (a temporary file renamed over
// it), and the store only ever removes files of its own names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "play/Replay.h"

namespace nubo {

class ReplayStore {
public:
    static constexpr int kLastRuns = 5;
    static constexpr int kDailyDays = 7;
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr const char* kFolder = "replays";

    // The store under a data folder (the game's: the engine's writable path).
    explicit ReplayStore(std::string dataFolder);
    static ReplayStore inWritablePath();

    // Keeps a finished run: as the newest last run, and as its level's best when it beats the kept
    // one (a won level beats a lost one, then the higher score). False when nothing could be written.
    bool keep(const Replay& replay);
    // The kept best of a level (mode: PlayMode or Replay::kDailyMode; for the daily challenge the
    // level is the day).
    std::optional<Replay> best(int mode, int level) const;
    // The best kept run of a mode over all its levels (the highest score).
    std::optional<Replay> bestOfMode(int mode) const;
    std::string bestPath(int mode, int level) const;
    // The last runs' files, newest first.
    std::vector<std::string> lastRuns() const;
    const std::string& folder() const { return folder_; }

    // A replay file read whole, at most kMaxFileBytes; nullopt and a reason otherwise.
    static std::optional<Replay> readFile(const std::string& path, std::string& error);

private:
    bool better(const Replay& candidate, const std::string& keptPath) const;
    bool write(const std::string& path, const std::string& bytes) const;
    void trimLastRuns() const;
    void trimDailyBests() const;

    std::string folder_;
};

}  // namespace nubo
