// Scripted input for headless runs: one line per event, "FRAME tap X Y" (X, Y in design points from
// the bottom left), "FRAME key NAME" (back, left, right, up, down, enter, space, tab, p, m, f11: a
// press and release), "FRAME text STRING" (the rest of the line after one space, typed into the focused
// text field one letter at a time, as the window's text input delivers it), "FRAME pad NAME" (up,
// down, left, right, a, b, start, y: a button of a software game controller held for one frame, so
// it goes through SDL's game controller path as a real pad's does and acts a frame or two later; the
// same button again needs a frame between) or "FRAME shot NAME", played after the frame of that number.
// Blank lines and lines starting with "#" are ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GamepadButton.h"
#include "engine/KeyCode.h"
#include "engine/VirtualGamepad.h"
#include "engine/Types.h"

namespace nubo {

class ScriptPlayer {
public:
    struct Event {
        enum class Kind { Tap, Key, Text, Shot, Pad };
        uint64_t frame = 0;
        Kind kind = Kind::Tap;
        engine::Vec2 point;  // Tap
        engine::KeyCode key = engine::KeyCode::Unknown;  // Key
        engine::GamepadButton button = engine::GamepadButton::A;  // Pad
        std::string name;    // Shot: a plain file name without ".png"; Text: the UTF-8 text, never logged
    };
    using ShotHandler = std::function<void(const std::string& name)>;

    // nullopt and a message naming the line when the text is not a script.
    static std::optional<ScriptPlayer> parse(const std::string& text, std::string& error);
    static std::optional<ScriptPlayer> load(const std::string& path, std::string& error);

    void setShotHandler(ShotHandler handler) { shot_ = std::move(handler); }
    bool hasPadEvents() const;
    // Plugs in the software controller the pad lines press (made on first need otherwise): plugged in
    // before the game's controllers are read, its first line is not missed. A pad may be shared by
    // several scripts played one after another.
    bool plugInGamepad();
    void setGamepad(std::shared_ptr<engine::VirtualGamepad> pad) { pad_ = std::move(pad); }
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
    std::shared_ptr<engine::VirtualGamepad> pad_;
    std::vector<engine::GamepadButton> heldButtons_;  // pressed by the last frame's pad lines
};

}  // namespace nubo
