// Game controllers through SDL's game controller API, in the window and (when asked for) in headless
// runs: SDL's joystick subsystem works without video, so scripted pads take the very path a real
// controller takes.
//
// Implements: every controller plugged in, at start or later (hot-plug), and let go when unplugged;
// the buttons of GamepadButton.h as the keys they stand for (a press and a release through the
// director's event dispatcher); the left stick as the arrow keys, a direction pressed past half its
// travel and released below a quarter; a direction held when its controller goes is released.
// Does not: triggers, the right stick, rumble, more than one player (every controller drives the game).
#pragma once

#include <map>
#include <memory>

#include "engine/KeyCode.h"

namespace engine {

class Gamepads {
public:
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller subsystem; false (logged) when it cannot.
    bool open();
    void close();
    bool isOpen() const { return open_; }
    // Takes the controller events that arrived since the last call from SDL's queue (and only them)
    // and delivers what they mean. Main thread, at the start of a frame.
    void poll();
    // Controllers plugged in now.
    int connectedCount() const;

    struct Controller;

private:
    void add(int deviceIndex);
    void remove(int instanceId);
    void button(int sdlButton, bool down);
    void axis(int instanceId, int sdlAxis, int value);
    void setDirection(Controller& pad, KeyCode key, bool held);

    bool open_ = false;
    std::map<int, std::unique_ptr<Controller>> controllers_;  // by joystick instance id
};

}  // namespace engine
