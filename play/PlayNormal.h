// The play scene, for both modes despite its name: one normal-mode level or one endless run. It derives the
// level's parameters, builds the item bar, the display and the board, runs the clock, keeps the score and a
// copy of the gem balance (`live` counts gems), and decides the win (an empty board, normal
// mode) or the loss (the clock ran out). It opens the in-play popups, the shop and the end screens.
//
// Every node the scene keeps a handle to (popup, display, board) is held weakly, so a handle reads
// empty once its node is gone; work deferred to the next frame and late notifications do nothing
// once the scene has left the stage. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
#include "play/LevelProgress.h"
#include "play/Replay.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/KeyboardBoard.h"
#include "store/PlayMode.h"

namespace engine {
class Sprite;
}

namespace nubo {

class MapNubo;
class RunPlayback;
class RunRecorder;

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
    // A live run with a given seed instead of the current time (tests, the daily challenge).
    static engine::RefPtr<PlayNormal> sceneWithSeed(int mode, int mapId, int64_t seed);
    // A recorded run played back: the recording's seed, gems and input; nothing is saved, sent or
    // counted. The playback reports to its done callback when the run ends or goes otherwise.
    static engine::RefPtr<PlayNormal> replayScene(const Replay& replay);
    // The kept best run of a level (level 0: of the whole mode) played back for the player to watch:
    // Back leads to the world map, and a run that no longer plays as recorded is told in a toast.
    // nullptr when no such run is kept.
    static engine::RefPtr<PlayNormal> bestRunScene(int mode, int level);
    // The daily challenge of `day` (DailyChallenge): a normal-mode board of the day's level and seed.
    // Only the day's first attempt counts; no attempt moves the world map's progress.
    static engine::RefPtr<PlayNormal> dailyScene(int64_t day);
    bool isDaily() const { return daily_; }
    bool isCountedDaily() const { return countedDaily_; }
    int64_t getDay() const { return day_; }
    static constexpr const char* kRunWentOtherwise = "This run no longer plays as it was recorded";
    ~PlayNormal() override;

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
    // The pause popup's gear: the options popup over it (not in a playback).
    void actionGameOptions(engine::Ref* sender);
    engine::Node* getOptionsPopup() const { return optionsPopup_.get(); }
    void resumeButtonHandler(engine::Ref* sender);
    static std::string getTextMuliLanguage(const std::string& defaultName, const std::string& vietnameseName,
                                           const std::string& languageCode);

    void update(float dt) override;
    // The gem balance set from outside the run (a rewarded video, the daily gift): shown, and written
    // down for the replay.
    void setLiveFromOutside(int gems);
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
    // False while any tile is turning or moving (the level-start turn above all), and while a
    // playback runs.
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
    int64_t getSeed() const { return seed_; }
    bool isPlayback() const { return playback_ != nullptr; }
    RunPlayback* getPlayback() const { return playback_.get(); }
    RunRecorder* getRecorder() const { return recorder_.get(); }
    // The finished live run's replay, once the run has ended.
    const std::optional<Replay>& getRecordedReplay() const { return recorded_; }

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
    Replay runHeader() const;
    // The run ended in state outcome: the recorder or the playback hears of it.
    void endRun(int outcome);
    // The top list a finished live run is sent to for checking ("" for none): the day's counted
    // attempt, or a run above the record's best of its mode (what the score push sends).
    std::string listOfRun(const Replay& run) const;
    void sendForItsList(const Replay& run);
    // What a won or lost level saves to the record (the daily challenge keeps only its gems and its
    // counted score).
    LevelProgress::Win saveWin(int stars);
    void saveLoss();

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
    engine::WeakRef<engine::Node> optionsPopup_;  // over the pause popup while open
    static constexpr int kOptionsZ = 11;          // above the in-play popups (10)
    PlayHud hud;      // timeBar, timeBarBack, scoreLabel, liveLabel, levelLabel and the star markers
    ItemBar itemBar;
    engine::WeakRef<MapNubo> board;
    engine::WeakRef<engine::Sprite> boardHolder;
    engine::WeakRef<engine::Layer> baseLayer;
    engine::WeakRef<engine::Layer> topLayer;
    bool enableUseItem = true;
    bool startSequenceOver = false;  // the "READY!"/"Go" sequence has ended
    bool pauseAfterStart = false;    // P during that sequence: pause when it ends
    std::optional<int64_t> fixedSeed_;
    bool daily_ = false;
    bool countedDaily_ = false;
    int64_t day_ = 0;
    int64_t seed_ = 0;
    std::unique_ptr<Replay> replaySource_;  // a playback's recording until initScene hands it over
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<RunPlayback> playback_;
    std::optional<Replay> recorded_;
    int bestAtStart_ = 0;  // the record's best of the mode when the run began
};

}  // namespace nubo
