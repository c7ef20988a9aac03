// The options popup, from the home screen and from the pause popup: the music and the effects volume
// in steps (a - and a + button on either side of ten bars), reduced motion and fullscreen as switches,
// and the corner close button. A change is applied and saved at once (PlayerOptions for the sound and
// the motion, the window's own settings for fullscreen), so nothing waits for the popup to close.
//
// Keys and the gamepad reach every control as buttons of the popup (KeyboardNavigator: Tab and the
// arrows move, Enter or A presses, Escape or B closes). It appears at once, at its full size, however
// the motion is set: its buttons are where a tap lands from its first frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/Menu.h"
#include "engine/MenuItemToggle.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/ui/PopupTopLayer.h"

namespace nubo {

class OptionsPopup : public PopupTopLayer {
public:
    static constexpr const char* kName = "options-popup";
    // The controls' names (the close button is PopupTopLayer::kCloseButtonName).
    static constexpr const char* kMusicDown = "music-down";
    static constexpr const char* kMusicUp = "music-up";
    static constexpr const char* kEffectsDown = "effects-down";
    static constexpr const char* kEffectsUp = "effects-up";
    static constexpr const char* kMotion = "motion";
    static constexpr const char* kFullscreen = "fullscreen";
    static constexpr const char* kEffectSample = "sound/sound-click.mp3";  // played at the new effects volume

    // A full-screen layer ready to be added over a scene; `closed` runs after the close button removed
    // it. Captions in Vietnamese when the language code contains "vi".
    static engine::RefPtr<OptionsPopup> create(const std::string& languageCode, std::function<void()> closed);

    // A control by name (nullptr for another name).
    engine::MenuItem* getControl(const std::string& name) const;
    // How many of a row's ten bars are lit, as shown now.
    int litMusicSteps() const { return litSteps(musicSteps_); }
    int litEffectsSteps() const { return litSteps(effectsSteps_); }

    void close();

private:
    OptionsPopup() = default;
    void build(const std::string& languageCode);
    void addCaption(engine::Node* panel, const std::string& text, const std::string& icon, float y);
    void addVolumeRow(engine::Node* panel, engine::Menu* menu, float y, bool music);
    engine::MenuItemToggle* addSwitch(engine::Menu* menu, const char* name, float y, engine::MenuItem::Callback callback);
    void changeVolume(bool music, int delta);
    void switchMotion();
    void switchFullscreen();
    // Shows what the options are now (a switch the window refused shows as it is).
    void refresh();
    static int litSteps(const std::vector<engine::WeakRef<engine::Sprite>>& steps);

    std::function<void()> closed_;
    std::vector<engine::WeakRef<engine::Sprite>> musicSteps_;
    std::vector<engine::WeakRef<engine::Sprite>> effectsSteps_;
    engine::WeakRef<engine::MenuItemToggle> motion_;
    engine::WeakRef<engine::MenuItemToggle> fullscreen_;
    engine::WeakRef<engine::Menu> menu_;
};

}  // namespace nubo
