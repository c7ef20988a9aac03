// The bot's steps on each screen: what it waits for, what it shoots and which button it taps.
#include "app/AutoPlayer.h"

#include <cstdio>

#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/TransitionScene.h"
#include "play/PlayNormal.h"
#include "play/WordMapScene.h"
#include "shell/ui/DailyReward.h"
#include "shell/HomeScene.h"
#include "shell/LoadingScene.h"
#include "store/PlayMode.h"
#include "shell/ui/PopupTopLayer.h"

namespace nubo {

namespace {

constexpr double kSettle = 1.0;        // seconds a screen gets to build and pop in before its picture
constexpr double kBetweenPairs = 0.35;  // the lightning and the removal of one pair
constexpr double kStuck = 30.0;        // a screen that long without progress ends the run
constexpr double kEndScreenShown = 1.5;  // the end screen pops in

double now() { return engine::Director::getInstance().getTotalTime(); }

// The rate dialog, when the world map shows it instead of the level: its "later" button.
engine::MenuItem* laterButton(engine::Node& map) {
    for (const auto& child : map.getChildren()) {
        if (!dynamic_cast<PopupTopLayer*>(child.get()) || child->getChildren().empty()) continue;
        engine::Node* dialog = child->getChildren().front().get();
        for (const auto& part : dialog->getChildren()) {
            if (auto* menu = dynamic_cast<engine::Menu*>(part.get()); menu && menu->getChildrenCount() == 2)
                return dynamic_cast<engine::MenuItem*>(menu->getChildren().back().get());
        }
    }
    return nullptr;
}

}  // namespace

void AutoPlayer::onFrame(uint64_t) {
    if (finished_) return;
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene || dynamic_cast<engine::TransitionFade*>(scene)) return;
    if (lastScene_.get() != scene) {
        lastScene_ = scene;
        stageStart_ = now();
        shotTaken_ = false;
        tapped_ = false;
    }
    if (dynamic_cast<LoadingScene*>(scene)) {
        onLoading();
    } else if (auto* home = dynamic_cast<HomeScene*>(scene)) {
        onHome(*home);
    } else if (auto* map = dynamic_cast<WordMapScene*>(scene)) {
        onWorldMap(*map);
    } else if (auto* play = dynamic_cast<PlayNormal*>(scene)) {
        onLevel(*play);
    }
    if (!finished_ && after(kStuck) && stage_ != "level") finish(false, "stuck");
}

void AutoPlayer::onLoading() {
    moveTo("loading");
    if (!shotTaken_ && after(kSettle)) shot("loading");
}

void AutoPlayer::onHome(HomeScene& home) {
    moveTo("home");
    if (tapped_ || !after(kSettle)) return;
    shot("home");
    tapped_ = true;
    tap(home.getPlayButton());
}

void AutoPlayer::onWorldMap(WordMapScene& map) {
    moveTo("world map");
    if (!after(kSettle)) return;
    if (engine::MenuItem* later = laterButton(map)) {
        if (!shotTaken_) shot("rate-prompt");
        tap(later);
        return;
    }
    if (tapped_) return;
    shot("world-map");
    tapped_ = true;
    tap(map.getMapButton(level_ - 1));
}

void AutoPlayer::onLevel(PlayNormal& play) {
    moveTo("level");
    if (DailyReward::system()->getState() == DailyReward::State::Showing) {
        DailyReward::system()->closeGiftDialog(nullptr);
        return;
    }
    const int status = play.getStatusPlay();
    endless_ = play.getPlayMode() == kEndlessMode;
    score_ = play.getScore();
    if (status == nubo::kWon || status == nubo::kFailed) {
        if (!play.getCurrentPopup()) return;  // the time bonus is still counting
        if (endSeen_ < 0) endSeen_ = now();
        if (now() - endSeen_ >= kEndScreenShown) {
            shot(status == nubo::kWon ? "win" : "lose");
            // An endless run only ends when its clock runs out: that is its normal end, not a loss.
            finish(status == nubo::kWon || endless_, status == nubo::kWon ? "won" : "lost");
        }
        return;
    }
    level_ = play.getMapId();  // the level actually played, whichever way it was reached
    if (status == nubo::kWaiting && play.getCurrentPopup()) {
        declineOffer();
        return;
    }
    offerSeen_ = -1.0;
    if (status != nubo::kPlaying || !play.getBoard()) return;
    if (!shotTaken_) shot("level-" + std::to_string(play.getMapId()));
    if (now() < nextMove_ || !play.getBoard()->isTouchEnabled()) return;
    if (auto pair = findPair(*play.getBoard())) {
        tap(pair->first);
        tap(pair->second);
        nextMove_ = now() + kBetweenPairs;
    }
}

// The clock ran out on a board the bot could not clear (tiles turned face down stay hidden from it):
// it turns the buy-time offer down with the back key, as a player without gems would, so the run ends
// on its lose screen instead of waiting on the offer for ever.
void AutoPlayer::declineOffer() {
    if (offerSeen_ < 0) offerSeen_ = now();
    if (now() - offerSeen_ < kSettle) return;
    offerSeen_ = now();
    auto& keys = engine::Director::getInstance().getEventDispatcher();
    keys.keyPressed(engine::KeyCode::Back);
    keys.keyReleased(engine::KeyCode::Back);
}

std::optional<std::pair<Card*, Card*>> AutoPlayer::findPair(const MapNubo& board, bool faceDownToo) {
    const NuboMap& model = board.getModel();  // canJoin leaves the board's path record alone
    const auto& tiles = board.getTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        Card* a = tiles[i].get();
        if (!a || !a->isIdle() || (!faceDownToo && a->isFaceDown())) continue;
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            Card* b = tiles[j].get();
            if (!b || !b->isIdle() || (!faceDownToo && b->isFaceDown()) || b->getKind() != a->getKind()) continue;
            if (model.canJoin(a->getCell(), b->getCell())) return std::make_pair(a, b);
        }
    }
    return std::nullopt;
}

bool AutoPlayer::after(double seconds) const { return now() - stageStart_ >= seconds; }

void AutoPlayer::moveTo(const std::string& stage) {
    if (stage_ == stage) return;
    stage_ = stage;
    engine::logDebug("autoplay: %s", stage.c_str());
}

void AutoPlayer::shot(const std::string& name) {
    shotTaken_ = true;
    char numbered[64];
    std::snprintf(numbered, sizeof numbered, "%d-%s", ++shots_, name.c_str());
    if (shot_) shot_(numbered);
}

void AutoPlayer::finish(bool goal, const std::string& stage) {
    finished_ = true;
    goal_ = goal;
    moveTo(stage);
    engine::Director::getInstance().end();
}

void AutoPlayer::tap(const engine::Node* node) {
    if (!node) return;
    const engine::Size s = node->getContentSize();
    engine::Director::getInstance().getEventDispatcher().tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

}  // namespace nubo
