// A controller that exists only in software (SDL's virtual joystick, seen by SDL as a game
// controller), for scripted input and tests: its buttons go through Gamepads exactly as a real
// controller's do. Attached on attach(), unplugged on detach() or when it goes.
#pragma once

#include "engine/GamepadButton.h"

namespace engine {

class VirtualGamepad {
public:
    VirtualGamepad() = default;
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    // Plugs it in (SDL's joystick subsystem is started if it is not yet); false (logged) on failure.
    bool attach();
    void detach();
    bool isAttached() const { return joystick_ != nullptr; }
    // Holds a button down or lets it go; the change is seen at the next Gamepads::poll().
    void setButton(GamepadButton button, bool down);
    // The left stick, -32768..32767 each way (y grows downwards, as SDL counts).
    void setLeftStick(int x, int y);

private:
    void* joystick_ = nullptr;  // SDL_Joystick, kept out of the header
    int deviceIndex_ = -1;
    bool startedJoysticks_ = false;
};

}  // namespace engine
