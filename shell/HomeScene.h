// The title screen: the game's title, a pulsing play button to the world map, the shop, the
// leaderboards, the social and store buttons, a sound on/off button, a promotion button when a
// promotion picture is at hand, the options (the gear beside the sound button), and the quit popup on
// the back key.
#pragma once

#include "engine/MenuItemToggle.h"
#include "engine/Ref.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/ShopScene.h"

namespace nubo {

class HomeScene : public BaseHomeScene {
public:
    static engine::RefPtr<HomeScene> scene();
    ~HomeScene() override;

    void onEnter() override;
    void onExit() override;
    void highScoreButtonHandler(engine::Ref* sender) override;
    // Back closes whatever popup is open, the shop included (as its own close button does), and
    // opens the quit popup only when none is.
    void backClicked() override;

    void play(engine::Ref* sender);
    void shopButtonHander(engine::Ref* sender);
    // Besides the back key: the shop key (the gamepad's Y) opens the shop when nothing is over home.
    void onKeyReleased(engine::KeyCode key) override;
    void promoButtonHandler(engine::Ref* sender);

    // The buttons, for tests and the autoplayer.
    MenuItemSpriteScale* getPlayButton() const { return playButton_.get(); }
    engine::Node* keyboardMainButton() override { return playButton_.get(); }
    MenuItemSpriteScale* getPromoButton() const { return promoButton_.get(); }
    engine::MenuItemToggle* getVolumeButton() const { return volumeButton_.get(); }
    MenuItemSpriteScale* getOptionsButton() const { return optionsButton_.get(); }

    void volumeChanged(bool on) override;

private:
    HomeScene();
    void build();
    void addVolumeButton();
    void addPromoButton();
    engine::WeakRef<ShopScene> shop_;  // the shop while it is open

    engine::WeakRef<MenuItemSpriteScale> playButton_;
    engine::WeakRef<MenuItemSpriteScale> shopButton_;
    engine::WeakRef<MenuItemSpriteScale> promoButton_;
    engine::WeakRef<engine::MenuItemToggle> volumeButton_;
    engine::WeakRef<MenuItemSpriteScale> optionsButton_;
};

}  // namespace nubo
