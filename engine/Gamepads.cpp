// Game controllers over SDL's game controller API.
#include "engine/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/Director.h"
#include "engine/GamepadButton.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kStickPress = 16384;   // half the stick's travel
constexpr int kStickRelease = 8192;  // a quarter: between the two, a held direction stays held

// Buttons outside the game's set give nullopt, and button() then drops the event.
std::optional<GamepadButton> buttonOf(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::Right;
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        default: return std::nullopt;
    }
}

void deliver(KeyCode key, bool down) {
    auto& input = Director::getInstance().getEventDispatcher();
    if (down) {
        input.keyPressed(key);
    } else {
        input.keyReleased(key);
    }
}

}  // namespace

// Owns the SDL handle, so erasing an entry of controllers_ closes the device. The stick's
// directions are remembered per controller, so that they can be released when it goes.
struct Gamepads::Controller {
    SDL_GameController* handle = nullptr;
    std::vector<KeyCode> heldDirections;  // by the stick
    ~Controller() {
        if (handle) SDL_GameControllerClose(handle);
    }
};

Gamepads::Gamepads() = default;

Gamepads::~Gamepads() { close(); }

// Does nothing when already open. After a failure open_ stays false, and poll and close then
// return at once.
bool Gamepads::open() {
    if (open_) return true;
    // The HID drivers would claim devices for themselves and print about it; the plain event
    // devices serve every controller SDL knows a mapping for.
    SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_HIDAPI, "0", SDL_HINT_DEFAULT);
    // The hint has to be set before this call, because SDL chooses its joystick drivers while the
    // subsystem starts.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("gamepads: cannot start SDL's game controllers: %s", SDL_GetError());
        return false;
    }
    open_ = true;
    // Controllers plugged in before the start are announced as added ones, like later ones.
    return true;
}

void Gamepads::close() {
    if (!open_) return;
    // Release the stick's keys while the controllers are still listed, or the game would go on
    // seeing them pressed.
    for (auto& [id, pad] : controllers_) {
        for (KeyCode key : pad->heldDirections) deliver(key, false);
    }
    // Clearing the map closes the handles, which has to happen before the subsystem that owns them
    // is shut down.
    controllers_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    open_ = false;
}

int Gamepads::connectedCount() const { return static_cast<int>(controllers_.size()); }

void Gamepads::poll() {
    if (!open_) return;
    // SDL_PeepEvents does not gather new input by itself, so the queue is filled first.
    SDL_PumpEvents();
    SDL_Event e;
    // The type range takes controller events only; window and keyboard events stay queued for
    // whoever reads them.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERSENSORUPDATE) > 0) {
        switch (e.type) {
            // For an added device, which is a device index; in the removed and axis events it is
            // the instance id that keys controllers_.
            case SDL_CONTROLLERDEVICEADDED: add(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: remove(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN: button(e.cbutton.button, true); break;
            case SDL_CONTROLLERBUTTONUP: button(e.cbutton.button, false); break;
            case SDL_CONTROLLERAXISMOTION: axis(e.caxis.which, e.caxis.axis, e.caxis.value); break;
            default: break;
        }
    }
    // The raw joystick events beneath are SDL's business; without a window nobody else takes them.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
}

void Gamepads::add(int deviceIndex) {
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        log("gamepads: cannot open controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // Device indices shift as controllers come and go, while the instance id stays the same for as
    // long as the controller is connected.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    // SDL counts opens of the same device, so closing the extra handle leaves the stored one
    // usable.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(handle);  // announced twice (present at start): opened once
        return;
    }
    auto pad = std::make_unique<Controller>();
    pad->handle = handle;
    controllers_[id] = std::move(pad);
    const char* name = SDL_GameControllerName(handle);
    logDebug("gamepads: %s plugged in", name ? name : "a controller");
}

// An id that was never stored, for example because opening it failed, is ignored. The keys are
// released before the erase, which destroys the list of them.
void Gamepads::remove(int instanceId) {
    auto it = controllers_.find(instanceId);
    if (it == controllers_.end()) return;
    for (KeyCode key : it->second->heldDirections) deliver(key, false);
    controllers_.erase(it);
    logDebug("gamepads: a controller was unplugged");
}

void Gamepads::button(int sdlButton, bool down) {
    if (auto b = buttonOf(sdlButton)) deliver(keyCodeFor(*b), down);
}

// Delivers a key event only when the state changes, so the stream of axis events from a moving
// stick gives one press and one release. The list is updated before the event goes out.
void Gamepads::setDirection(Controller& pad, KeyCode key, bool held) {
    auto it = std::find(pad.heldDirections.begin(), pad.heldDirections.end(), key);
    const bool was = it != pad.heldDirections.end();
    if (held == was) return;
    if (held) {
        pad.heldDirections.push_back(key);
    } else {
        pad.heldDirections.erase(it);
    }
    deliver(key, held);
}

// Turns one axis position into key states, with a gap between the press and release thresholds so
// that a stick trembling near one of them does not repeat the key. On the x axis, 20000 presses
// Right, 10000 keeps it held and 8000 releases it. Coming up from rest, 10000 presses nothing.
void Gamepads::axis(int instanceId, int sdlAxis, int value) {
    auto it = controllers_.find(instanceId);
    if (it == controllers_.end()) return;
    if (sdlAxis != SDL_CONTROLLER_AXIS_LEFTX && sdlAxis != SDL_CONTROLLER_AXIS_LEFTY) return;
    const bool horizontal = sdlAxis == SDL_CONTROLLER_AXIS_LEFTX;
    const KeyCode less = horizontal ? KeyCode::Left : KeyCode::Up;  // SDL's y grows downwards
    const KeyCode more = horizontal ? KeyCode::Right : KeyCode::Down;
    Controller& pad = *it->second;
    auto held = [&](KeyCode key) {
        return std::find(pad.heldDirections.begin(), pad.heldDirections.end(), key) != pad.heldDirections.end();
    };
    const int magnitude = std::abs(value);
    const KeyCode toward = value < 0 ? less : more;
    const KeyCode away = value < 0 ? more : less;
    // The opposite direction is let go first: a stick flicked from 20000 to -20000 between two
    // events would otherwise hold Right and Left together. At exactly 0 this releases less, and
    // the last branch releases more.
    setDirection(pad, away, false);
    if (magnitude >= kStickPress) {
        setDirection(pad, toward, true);
    } else if (magnitude < kStickRelease || !held(toward)) {
        setDirection(pad, toward, false);
    }
}

}  // namespace engine
