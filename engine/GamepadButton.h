// The gamepad's buttons the game uses, and the key each one stands for: the d-pad (and the left
// stick) are the arrow keys, A is Enter, B is the back key, Start is P (pause), Y is the shop key.
// Every backend with gamepads maps its controllers through this one table, so a pad plays the same
// everywhere.
#pragma once

#include <optional>
#include <string_view>

#include "engine/KeyCode.h"

namespace engine {

enum class GamepadButton { Up, Down, Left, Right, A, B, Start, Y };

constexpr KeyCode keyCodeFor(GamepadButton button) {
    switch (button) {
        case GamepadButton::Up: return KeyCode::Up;
        case GamepadButton::Down: return KeyCode::Down;
        case GamepadButton::Left: return KeyCode::Left;
        case GamepadButton::Right: return KeyCode::Right;
        case GamepadButton::A: return KeyCode::Enter;
        case GamepadButton::B: return KeyCode::Back;
        case GamepadButton::Start: return KeyCode::P;
        case GamepadButton::Y: return KeyCode::Shop;
    }
    return KeyCode::Unknown;
}

// "up", "down", "left", "right", "a", "b", "start", "y" (the script's names); nullopt for others.
constexpr std::optional<GamepadButton> gamepadButtonNamed(std::string_view name) {
    constexpr std::pair<std::string_view, GamepadButton> kNames[] = {
        {"up", GamepadButton::Up}, {"down", GamepadButton::Down}, {"left", GamepadButton::Left},
        {"right", GamepadButton::Right}, {"a", GamepadButton::A}, {"b", GamepadButton::B},
        {"start", GamepadButton::Start}, {"y", GamepadButton::Y},
    };
    for (const auto& [text, button] : kNames) {
        if (text == name) return button;
    }
    return std::nullopt;
}

}  // namespace engine
