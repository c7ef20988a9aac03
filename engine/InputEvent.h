// One piece of raw input as the dispatcher receives it (a touch phase in design points, a key, typed
// text), so that input can be recorded and delivered again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/KeyCode.h"
#include "engine/Types.h"

namespace engine {

struct InputEvent {
    enum class Kind : uint8_t { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased, Text };

    Kind kind = Kind::TouchBegan;
    int id = 0;          // touches: the touch id
    Vec2 location;       // touches except a cancel: where, in design points
    KeyCode key = KeyCode::Unknown;  // keys
    std::string text;    // typed text, UTF-8

    bool isTouch() const { return kind <= Kind::TouchCancelled; }
    bool operator==(const InputEvent&) const = default;
};

}  // namespace engine
