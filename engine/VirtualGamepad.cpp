// A software controller over SDL's virtual joystick.
#include "engine/VirtualGamepad.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine {

namespace {

SDL_GameControllerButton sdlButtonOf(GamepadButton button) {
    switch (button) {
        case GamepadButton::Up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case GamepadButton::Down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case GamepadButton::Left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case GamepadButton::Right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        case GamepadButton::A: return SDL_CONTROLLER_BUTTON_A;
        case GamepadButton::B: return SDL_CONTROLLER_BUTTON_B;
        case GamepadButton::Start: return SDL_CONTROLLER_BUTTON_START;
        case GamepadButton::Y: return SDL_CONTROLLER_BUTTON_Y;
    }
    // Reached only by a value outside the cases above.
    return SDL_CONTROLLER_BUTTON_INVALID;
}

SDL_Joystick* handleOf(void* joystick) { return static_cast<SDL_Joystick*>(joystick); }

}  // namespace

// Harmless if attach() was never called: with the fields at their defaults, detach() makes no SDL
// call.
VirtualGamepad::~VirtualGamepad() { detach(); }

// Either ends with an open joystick or undoes its partial work through detach(), so a failed call
// can be repeated. Calling it while attached changes nothing.
bool VirtualGamepad::attach() {
    if (joystick_) return true;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            log("virtual gamepad: cannot start SDL's joysticks: %s", SDL_GetError());
            return false;
        }
        // Remembered so that detach() stops the subsystem only if this object started it.
        startedJoysticks_ = true;
    }
    // Laid out as SDL's game controller (its buttons and axes in SDL's order), so SDL maps it as one.
    deviceIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                             SDL_CONTROLLER_BUTTON_MAX, 0);
    if (deviceIndex_ < 0) {
        log("virtual gamepad: cannot attach: %s", SDL_GetError());
        detach();
        return false;
    }
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    if (!joystick_) {
        log("virtual gamepad: cannot open: %s", SDL_GetError());
        // The device is plugged in but has no handle, so detach() removes it by deviceIndex_.
        detach();
        return false;
    }
    return true;
}

// Undoes whatever attach() completed, then resets the fields so that a second call does nothing.
// The subsystem goes last, since the calls before it need it running.
void VirtualGamepad::detach() {
    if (joystick_) {
        // Read before closing, while the handle is still valid. The id stays with the device,
        // whereas indexes shift: if the pad at index 0 is unplugged, the one at 2 moves to 1.
        const SDL_JoystickID id = SDL_JoystickInstanceID(handleOf(joystick_));
        SDL_JoystickClose(handleOf(joystick_));
        joystick_ = nullptr;
        // Detached by its instance's device index, which may have moved since it was attached.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id && SDL_JoystickIsVirtual(i)) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    } else if (deviceIndex_ >= 0) {
        // Only a failed open in attach() leads here, straight after attaching, so the stored index
        // is still fresh.
        SDL_JoystickDetachVirtual(deviceIndex_);
    }
    deviceIndex_ = -1;
    if (startedJoysticks_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    startedJoysticks_ = false;
}

void VirtualGamepad::setButton(GamepadButton button, bool down) {
    if (!joystick_) return;
    SDL_JoystickSetVirtualButton(handleOf(joystick_), sdlButtonOf(button), down ? 1 : 0);
}

void VirtualGamepad::setLeftStick(int x, int y) {
    if (!joystick_) return;
    // The cast does not clamp, so callers must keep to the 16-bit range: 32768 would turn into
    // -32768, the opposite end of the axis.
    SDL_JoystickSetVirtualAxis(handleOf(joystick_), SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(handleOf(joystick_), SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

}  // namespace engine
