// The common base of every full-screen scene, not only home (mode select, world map, play): a background
// picture stretched to the screen, a content layer with a button menu, one slot for an open popup, the
// listeners the scene registered (unregistered when it leaves the stage), and the standard buttons' handlers
// (rate, exit, more games, social page, other network, sound on or off, the online high score board, close
// popup).
#pragma once

#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/KeyCode.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "shell/ui/PopupTopLayer.h"
#include "store/PlayerOptions.h"

namespace nubo {

class KeyboardBoard;

class BaseHomeScene : public engine::Scene {
public:
    ~BaseHomeScene() override;

    void onEnter() override;
    // Unregisters every listener in `listeners`, then leaves the stage.
    void onExit() override;

    // The background picture file, stretched (never shrunk) to the screen, centred, at z -1.
    virtual void initBackground(const std::string& name);
    virtual void initBackgroundPart(const std::string& name, const engine::Vec2& position, int z);
    // A MenuItemSpriteScale (pressed scale 0.95) added to buttonMenu.
    virtual MenuItemSpriteScale* initButton(const std::string& name, engine::MenuItem::Callback callback,
                                            bool fromFrameCache);

    virtual void rateButtonHandler(engine::Ref* sender);
    // Opens the online high score board (GlobalManager's registered board) in a popup at z 5.
    virtual void highScoreButtonHandler(engine::Ref* sender);
    virtual void exitButtonHandler(engine::Ref* sender);
    virtual void downloadButtonHandler(engine::Ref* sender);
    virtual void shareButtonHandler(engine::Ref* sender);
    virtual void infoButtonHandler(engine::Ref* sender);
    virtual void infoCloseButtonHandler(engine::Ref* sender);
    // The high score board's close button: closes the open popup and sets the clickable switch.
    void highScoreExitCallback(engine::Ref* sender);
    // sender: the two-state sound button (an engine::MenuItemToggle, item 0 = sound on).
    virtual void volumeButtonHandler(engine::Ref* sender);
    // Closes the open popup, or opens the quit popup.
    virtual void backClicked();
    virtual void fireBullet() {}
    virtual void onControllerFireButtonDown() {}
    virtual void onControllerFireButtonUp() {}
    virtual void endGame() {}
    virtual void actionWhenDestroyObject(bool) {}

    void twitterButtonHandler(engine::Ref* sender);
    // The back key calls backClicked(); other keys do nothing.
    virtual void onKeyReleased(engine::KeyCode key);
    // Whether a dialog that pauses the scene may come up now; a scene with something under way that a
    // pause would freeze half done (tiles turning) says no until it has finished.
    virtual bool isSettledForDialog() const { return true; }

    // A sprite frame with anchor (0, 0) at the position scaled by the background's stretch.
    engine::Sprite* addObjToScene(const std::string& name, const engine::Vec2& position, int z);
    engine::Sprite* addObjToSceneNoScale(const std::string& name, const engine::Vec2& position,
                                         const engine::Vec2& anchor, int z);
    void enableClickOnButton(bool on);

    // Opens the options popup in the popup slot, unless a popup is open already.
    void openOptions();
    // A dialog over a scene that is not the scene's own business (the daily gift, a run's options):
    // the scene node itself stops (its per-frame step, its own actions, its key listener) until it is
    // released; its children, the dialog among them, go on.
    static void holdForDialog(engine::Node* scene);
    static void releaseAfterDialog(engine::Node* scene);

    // Registers a listener for this scene with its scene-graph priority and keeps it in `listeners`.
    void addListener(engine::EventListener* listener);
    // The keyboard listener that calls onKeyReleased, registered through addListener.
    void listenForBackKey();

    // Applies the stored options to music and effects: each its own volume (PlayerOptions), both
    // silent while the "volume" flag is off (sound on when never stored).
    static void applyStoredVolume();
    static bool isVolumeOn();
    // Music and effects on or off, stored for the next start (the sound button and the M key); the
    // two volumes of the options popup are kept for when the sound comes back.
    static void setVolumeOn(bool on);
    // The board the keyboard's arrows move over, when the scene has one.
    virtual KeyboardBoard* keyboardBoard() { return nullptr; }
    // The window lost the player's attention (focus gone or minimised), before the frames stop.
    virtual void onWindowFocusLost() {}
    // Where the keyboard's focus starts on this screen (nullptr: its first button in reading order).
    virtual engine::Node* keyboardMainButton() { return nullptr; }
    // Called after the M key changed the sound, so a scene's sound button can show the new state.
    virtual void volumeChanged(bool /*on*/) {}
    static constexpr const char* kVolumeKey = PlayerOptions::kSoundOnKey;

    PopupTopLayer* getOpenPopup() const { return openPopup.get(); }
    engine::Menu* getButtonMenu() const { return buttonMenu.get(); }
    engine::Layer* getContentLayer() const { return contentLayer.get(); }
    engine::Sprite* getBackground() const { return background.get(); }
    float getBgScaleX() const { return bgScaleX; }
    float getBgScaleY() const { return bgScaleY; }
    bool isClickable() const { return clickable; }
    const std::string& getLanguageCode() const { return languageCode; }
    // The language code contains "vi" anywhere.
    bool isVietnamese() const { return languageCode.find("vi") != std::string::npos; }

protected:
    BaseHomeScene();

    engine::Size visibleSize;
    engine::WeakRef<engine::Menu> buttonMenu;
    engine::WeakRef<PopupTopLayer> openPopup;
    engine::WeakRef<engine::Layer> contentLayer;
    std::string languageCode;
    engine::WeakRef<engine::Sprite> background;
    std::vector<engine::RefPtr<engine::EventListener>> listeners;
    float bgScaleY = 1.0f;
    float bgScaleX = 1.0f;
    bool clickable = true;
};

}  // namespace nubo
