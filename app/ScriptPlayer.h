// Scripted input for headless runs: one line per event, "FRAME tap X Y" (X, Y in design points from
// the bottom left), "FRAME key NAME" (back, left, right, up, down, enter, space, tab, p, m, f11: a
// press and release) or "FRAME shot NAME", played after the frame of that number.
// Blank lines and lines starting with "#" are ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Types.h"

namespace nubo {

class ScriptPlayer {
public:
    struct Event {
        enum class Kind { Tap, Key, Shot };
        uint64_t frame = 0;
        Kind kind = Kind::Tap;
        engine::Vec2 point;  // Tap
        engine::KeyCode key = engine::KeyCode::Unknown;  // Key
        std::string name;    // Shot: a plain file name without ".png"
    };
    using ShotHandler = std::function<void(const std::string& name)>;

    // nullopt and a message naming the line when the text is not a script.
    static std::optional<ScriptPlayer> parse(const std::string& text, std::string& error);
    static std::optional<ScriptPlayer> load(const std::string& path, std::string& error);

    void setShotHandler(ShotHandler handler) { shot_ = std::move(handler); }
    // Plays, in file order, every event whose frame has come (taps and keys through the director's
    // event dispatcher).
    void onFrame(uint64_t frame);

    const std::vector<Event>& events() const { return events_; }
    bool finished() const { return next_ >= events_.size(); }
    uint64_t lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

private:
    std::vector<Event> events_;  // sorted by frame, file order within a frame
    size_t next_ = 0;
    ShotHandler shot_;
};

}  // namespace nubo
