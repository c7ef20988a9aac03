// The play scene, for both modes despite its name: one normal-mode level or one endless run. It derives the
// level's parameters, builds the item bar, the display and the board, runs the clock, keeps the score and a
// copy of the gem balance (`live` counts gems), and decides the win (an empty board, normal
// mode) or the loss (the clock ran out). It opens the in-play popups, the shop and the end screens.
//
// Every node the scene keeps a handle to (popup, display, board) is held weakly, so a handle reads
// empty once its node is gone; work deferred to the next frame and late notifications do nothing
// once the scene has left the stage. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "board/BoardOwner.h"
#include "board/PlayStatus.h"
#include "engine/KeyCode.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Value.h"
#include "play/ItemBar.h"
#include "play/ItemRules.h"
#include "play/PlayHud.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/KeyboardBoard.h"
#include "store/PlayMode.h"

namespace engine {
class Sprite;
}

namespace nubo {

class MapNubo;

class PlayNormal : public BaseHomeScene, public BoardOwner, public KeyboardBoard {
public:
    static constexpr const char* kDailyNotification = "DAILY_SYSTEM_NOTI";
    static constexpr const char* kVideoNotification = "EVENT_REWARD_WATCH_VIDEO";
    static constexpr const char* kShopClosedNotification = "EVENT_RESUME_AFTER_BUY_INAPP";
    // The "READY!"/"Go" sequence: tiles turn face up at kFlipAt, the clock starts at kStartSequence.
    static constexpr float kFlipAt = 3.0f;
    static constexpr float kStartSequence = 4.0f;

    // kNormalMode: normal level mapId; kEndlessMode: an endless run (store/PlayMode.h).
    static engine::RefPtr<PlayNormal> scene(int mode, int mapId);

    void initScene();
    void setStatusPlay(int state);

    // --- the board's owner -------------------------------------------------------------------------
    void onKillNubo(int multiplier) override;
    void enableUseItemInGame(bool enable) override;
    engine::Node* comboDisplayParent() override { return this; }

    void addScore(int n);
    void updateAchiment();

    // --- notifications and keys -------------------------------------------------------------------
    void updateLiveNoti(const engine::Value& object);
    void watchVideoSuccess(const engine::Value& object);
    void resumeAfterBuyInAPP(const engine::Value& object);
    void onKeyReleased(engine::KeyCode key) override;

    // --- buttons ----------------------------------------------------------------------------------
    void goToMenu(engine::Ref* sender);
    void nextLevelAction(engine::Ref* sender);
    void replayButtonHandler(engine::Ref* sender);
    void shareToFacebook(engine::Ref* sender);
    void showVideo(engine::Ref* sender);
    void showFullAds();

    // --- display and board (built once) -------------------------------------------------------------
    void drawGameTable();

    // --- items ------------------------------------------------------------------------------------
    void actionGameBoom(engine::Ref* sender);
    void actionGameRefresh(engine::Ref* sender);
    void actionGameClock(engine::Ref* sender);
    void actionGameStore(engine::Ref* sender);

    // --- level end --------------------------------------------------------------------------------
    void getPlusScoreWinLevel();
    void winLevel();
    void failedLevel();

    // --- popups -----------------------------------------------------------------------------------
    void actionGamePause(engine::Ref* sender);
    void actionGameHelp(engine::Ref* sender);
    void actionGameBuyTimeOrDie();
    void resumeButtonHandler(engine::Ref* sender);
    static std::string getTextMuliLanguage(const std::string& defaultName, const std::string& vietnameseName,
                                           const std::string& languageCode);

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // --- what the scene holds (tests, the bot) ------------------------------------------------------
    int getPlayMode() const { return playMode; }
    int getMapId() const { return mapId; }
    float getTimeLeft() const { return timeLeft; }
    int getScore() const { return score; }
    int getLevel() const { return level; }
    int getLive() const { return live; }
    int getTimeLimit() const { return timeLimit; }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    int getLevelType() const { return levelType; }
    int getStatusPlay() const { return statusPlay; }
    int getBoomUses() const { return boomUses; }
    int getRefreshUses() const { return refreshUses; }
    int getClockUses() const { return clockUses; }
    bool isEnableUseItem() const { return enableUseItem; }
    engine::Node* getCurrentPopup() const { return currentPopup.get(); }
    MapNubo* getBoard() const { return board.get(); }
    // False while any tile is turning or moving (the level-start turn above all).
    bool isSettledForDialog() const override;
    // A level left for another window opens the pause popup, so coming back never finds the clock running.
    void onWindowFocusLost() override;
    // The keyboard: the arrows move the board's cursor; Enter or Space picks at it; P pauses.
    KeyboardBoard* keyboardBoard() override;
    void moveBoardCursor(engine::KeyCode arrow) override;
    void pickAtBoardCursor() override;
    engine::Node* getBoardHolder() const { return boardHolder.get(); }
    const PlayHud& getHud() const { return hud; }
    const ItemBar& getItemBar() const { return itemBar; }

protected:
    PlayNormal();

private:
    using Handler = void (PlayNormal::*)(engine::Ref*);
    // A button callback that does nothing once this scene is gone.
    engine::MenuItem::Callback handler(Handler method);
    // Calls step after `delay` seconds of this scene's actions, if the scene is still there then.
    void runAfter(float delay, void (PlayNormal::*step)());
    // Runs fn at the start of the next frame, if the scene is still on stage then.
    void deferWhileOnStage(std::function<void(PlayNormal&)> fn);
    void useItem(ItemRules::Item item, engine::Ref* sender, int& uses);

    void computeLevelParameters();
    void trackScreen();
    void startSequence();
    void placeBoard();
    bool isLevelOver() const { return statusPlay == kWon || statusPlay == kFailed; }
    // Shows a popup over the scene: stops the clock, adds it, remembers it, pauses the music.
    void openPopup(engine::Node* popup);
    void spendGems(int cost);
    void flyBonusLabel(int index, const engine::Vec2& from, const engine::Vec2& to);
    // The first steps of both ends: the music pauses, the state is final, the board ignores touches.
    void endLevel(int state);
    void showEndScreen(bool win, int stars);
    void observeNotifications();
    void startPlaying();

    int playMode = 0;
    int mapId = 1;
    float timeLeft = 0.0f;
    int score = 0;
    int level = 1;
    int live = 0;  // the gem balance
    int timeLimit = 0;
    int columns = 0;
    int rows = 0;
    float cellWidth = 50.0f;
    float cellHeight = 50.0f;
    int levelType = 1;
    int kindCount = 12;
    int statusPlay = kWaiting;
    int boomUses = 0;
    int refreshUses = 0;
    int clockUses = 0;
    engine::WeakRef<engine::Node> currentPopup;
    PlayHud hud;      // timeBar, timeBarBack, scoreLabel, liveLabel, levelLabel and the star markers
    ItemBar itemBar;
    engine::WeakRef<MapNubo> board;
    engine::WeakRef<engine::Sprite> boardHolder;
    engine::WeakRef<engine::Layer> baseLayer;
    engine::WeakRef<engine::Layer> topLayer;
    bool enableUseItem = true;
    bool startSequenceOver = false;  // the "READY!"/"Go" sequence has ended
    bool pauseAfterStart = false;    // P during that sequence: pause when it ends
};

}  // namespace nubo
