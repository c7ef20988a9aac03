// Keys the game listens for. On desktop, Escape is the back key.
#pragma once

namespace engine {

enum class KeyCode {
    Unknown,
    Back,
    Enter,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    F11,
    P,  // pause
    M,  // sound on or off
    Shop,  // the gamepad's Y: the shop, where the screen shows its button
};

}  // namespace engine
