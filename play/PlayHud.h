// The play screen's heads-up display along the top edge: the time bar with its two star markers
// (normal mode), the world-stage plate (normal mode), the score plate and the gem plate with the shop
// button. Built once per level; afterwards only texts, the bar's percentage and the markers change.
#pragma once

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "play/PlayRules.h"

namespace engine {
class MenuItem;
class Node;
}  // namespace engine

namespace nubo {

class PlayHud {
public:
    using ShopCallback = std::function<void(engine::Ref* sender)>;

    // Adds the display to `parent` (the scene's base layer) for a screen of `visible` points, its
    // captions in the language of `languageCode`.
    void build(engine::Node* parent, const engine::Size& visible, int playMode, int level,
               const std::string& languageCode, ShopCallback openShop);

    void showScore(int score);
    void showLive(int live);
    // Sets the bar; gives the percentage it holds afterwards (kept within 0..100).
    float showTimePercent(float percent);
    // Shows the whole seconds left (rounded up, never below 0) in the window at the bar's right end.
    void showSecondsLeft(float seconds);
    void showStarMarkers(const PlayRules::StarMarkers& markers);
    // The markers now shown (none shown in endless mode, which has none).
    PlayRules::StarMarkers starMarkers() const;

    engine::Sprite* timeBarBack() const { return timeBarBack_.get(); }
    engine::ProgressTimer* timeBar() const { return timeBar_.get(); }
    engine::Sprite* starMarkTwo() const { return starMarkTwo_.get(); }
    engine::Sprite* starMarkThree() const { return starMarkThree_.get(); }
    engine::Sprite* levelPlate() const { return levelPlate_.get(); }
    engine::Label* levelLabel() const { return levelLabel_.get(); }
    engine::Label* scoreLabel() const { return scoreLabel_.get(); }
    engine::Label* liveLabel() const { return liveLabel_.get(); }
    engine::Label* secondsLabel() const { return secondsLabel_.get(); }
    engine::MenuItem* shopButton() const { return shopButton_.get(); }
    // The back's height as drawn (its content height times its vertical scale).
    float barHeight() const;

private:
    void buildTimeBar(int playMode);
    void buildLevelPlate(int playMode, int level, const std::string& languageCode);
    void buildScorePlate(int playMode);
    void buildGemPlate(int playMode, ShopCallback openShop);

    engine::WeakRef<engine::Sprite> timeBarBack_;
    engine::WeakRef<engine::ProgressTimer> timeBar_;
    engine::WeakRef<engine::Sprite> starMarkTwo_;
    engine::WeakRef<engine::Sprite> starMarkThree_;
    engine::WeakRef<engine::Sprite> levelPlate_;
    engine::WeakRef<engine::Label> levelLabel_;
    engine::WeakRef<engine::Label> scoreLabel_;
    engine::WeakRef<engine::Label> liveLabel_;
    engine::WeakRef<engine::Label> secondsLabel_;
    engine::WeakRef<engine::MenuItem> shopButton_;
};

}  // namespace nubo
