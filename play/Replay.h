// A recorded run: what it started from (mode, level, seed, the record's state, the design size) and,
// frame by frame, the frame time and the input the play scene got, with checkpoints of the run's
// state wherever it changed; the final score and outcome. encode() writes our file format (see
// docs/replays.md): a plain header, then the frames and checkpoints compressed. decode() reads a file
// from anywhere (a gateway hands in what a player sent): every count and value is bounded, and a file
// that does not hold to the format gives nullopt and a reason, never a run the game could not play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputEvent.h"

namespace nubo {

struct ReplayEvent {
    enum class Kind : uint8_t {
        Input,   // a touch, key or text the dispatcher delivered
        Gems,    // the gem balance set from outside the run (a rewarded video, the daily gift)
        Pause,   // the scene stopped by something outside it (the daily gift's dialog)
        Resume,  // and started again
    };
    Kind kind = Kind::Input;
    engine::InputEvent input;
    int32_t gems = 0;
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayFrame {
    float dt = 0.0f;
    std::vector<ReplayEvent> events;  // delivered before the frame steps, in order
    bool operator==(const ReplayFrame&) const = default;
};

// The run's state at the end of a frame (RunSnapshot in numbers).
struct ReplayCheck {
    uint32_t frame = 0;
    int32_t score = 0;
    int32_t tiles = 0;
    int32_t status = 0;
    int32_t live = 0;
    uint32_t board = 0;  // a hash of every tile's kind and cell, and of the selected one
    float timeLeft = 0.0f;
    bool operator==(const ReplayCheck&) const = default;
};

struct Replay {
    static constexpr char kMagic[9] = "NUBORPLY";
    static constexpr uint8_t kFormat = 1;
    static constexpr uint8_t kDailyMode = 2;       // the header's mode byte: 0 normal, 1 endless, 2 daily
    static constexpr uint32_t kMaxFrames = 1u << 22;  // 19 hours at 60 frames a second
    static constexpr size_t kMaxEventsPerFrame = 256;
    static constexpr size_t kMaxText = 256;
    static constexpr size_t kMaxBody = 64u << 20;     // inflated
    static constexpr float kLongestFrame = 0.25f;     // as the window's loop cuts a long frame

    std::string gameVersion;
    uint8_t mode = 0;  // PlayMode, or kDailyMode
    int32_t level = 1;
    int64_t seed = 0;
    int32_t levelType = 1;      // the record's level type counter for the mode
    int32_t gems = 0;           // the gem balance at the start
    int32_t furthestLevel = 1;  // the record's level for the mode
    int64_t day = 0;            // the daily challenge's day (days since 1970-01-01, UTC); 0 otherwise
    float designWidth = 1136.0f;
    float designHeight = 640.0f;
    int32_t finalScore = 0;
    int32_t outcome = 0;        // the play state the run ended in (won or failed)
    std::vector<ReplayFrame> frames;
    std::vector<ReplayCheck> checks;

    std::string encode() const;
    static std::optional<Replay> decode(const std::string& bytes, std::string& error);
    // The header alone (frames and checks left empty), without inflating the body.
    static std::optional<Replay> decodeHeader(const std::string& bytes, std::string& error);

    // The play mode the run was played in (a daily run is a normal-mode level).
    int playMode() const;
    // Seconds of play: the sum of the frame times.
    double seconds() const;
    bool operator==(const Replay&) const = default;
};

}  // namespace nubo
