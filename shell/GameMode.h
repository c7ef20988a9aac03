// The mode select: normal mode goes on to the world map, endless mode starts a run at once over this
// scene, the daily challenge starts the day's deal; the back button and the back key return to the
// home scene.
#pragma once

#include "engine/Ref.h"
#include "shell/ui/BaseHomeScene.h"

namespace nubo {

class GameMode : public BaseHomeScene {
public:
    static engine::RefPtr<GameMode> scene();

    void onEnter() override;
    void onExit() override;

    void initScene();
    void playNormal(engine::Ref* sender);
    void playEndless(engine::Ref* sender);
    void playDaily(engine::Ref* sender);
    static constexpr const char* kDailyText = "Daily challenge";
    // The back key replaces the running scene with the home scene.
    void onKeyReleased(engine::KeyCode key) override;

    MenuItemSpriteScale* getNormalButton() const { return normalButton_.get(); }
    MenuItemSpriteScale* getEndlessButton() const { return endlessButton_.get(); }
    MenuItemSpriteScale* getBackButton() const { return backButton_.get(); }
    MenuItemSpriteScale* getDailyButton() const { return dailyButton_.get(); }

private:
    GameMode();

    engine::WeakRef<MenuItemSpriteScale> normalButton_;
    engine::WeakRef<MenuItemSpriteScale> endlessButton_;
    engine::WeakRef<MenuItemSpriteScale> backButton_;
    engine::WeakRef<MenuItemSpriteScale> dailyButton_;
};

}  // namespace nubo
