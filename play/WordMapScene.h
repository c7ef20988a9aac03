// The world map (WordMapScene: the world, not a word): normal mode's levels eight to a page in a paged
// view, with padlocks on the maps not reached yet, each map's best stars, and a side panel with the stage,
// the star total and the run score. An unlocked map starts its level (every tenth start after the first ten
// asks for a rating first); a locked one shows "Map not unlock".
#pragma once

#include <functional>

#include "engine/Ref.h"
#include "engine/UILayout.h"
#include "engine/UIPageView.h"
#include "engine/UIWidget.h"
#include "shell/ui/BaseHomeScene.h"

namespace nubo {

class WordMapScene : public BaseHomeScene {
public:
    static engine::RefPtr<WordMapScene> create();

    void onEnter() override;
    void onExit() override;

    void initInventory(const std::function<void()>& callback);
    void loadMap();
    void fillPage(int index);
    void pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type);
    void changePage(engine::Ref* sender);
    void clickItemContainerInInventory(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The back key replaces the running scene with the home scene.
    void onKeyReleased(engine::KeyCode key) override;

    engine::ui::PageView* getPageView() const { return pageView.get(); }
    int getMapCount() const { return mapCount; }
    MenuItemSpriteScale* getBackButton() const { return backButton_.get(); }
    MenuItemSpriteScale* getPreviousButton() const { return previousButton_.get(); }
    MenuItemSpriteScale* getNextButton() const { return nextButton_.get(); }
    // The map button of a record index on its page (nullptr until the page is filled).
    engine::ui::Widget* getMapButton(int recordIndex) const;
    // The keyboard starts on the level to play next (the highest one open).
    engine::Node* keyboardMainButton() override;

    // The mode-select button stands right of the previous-page button, on the bottom edge.
    static constexpr float kBackButtonX = 150;

private:
    WordMapScene();
    void addMapButton(engine::ui::Layout* page, int record, int number, float x, float y);
    // "watch best run": a small play button on the corner of a map's bubble, when its best run is kept.
    void addWatchButton(engine::ui::Layout* page, int mapId, const engine::Vec2& bubble, const engine::Size& size);
    void watchBestRun(int mapId);
    void addSidePanel(engine::ui::Layout* page, int index);
    int mapIdOf(int record) const;

    engine::WeakRef<engine::ui::PageView> pageView;
    engine::Size winSize;
    int mapCount = 0;
    engine::WeakRef<engine::ui::Layout> mapLayout;

    engine::WeakRef<MenuItemSpriteScale> backButton_;
    engine::WeakRef<MenuItemSpriteScale> previousButton_;
    engine::WeakRef<MenuItemSpriteScale> nextButton_;
};

}  // namespace nubo
