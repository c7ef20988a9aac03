// The play scene: level set-up, the start sequence, the clock, score and gems, items, popups and the
// level's end.
#include "play/PlayNormal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/RunRandom.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/TimeSource.h"
#include "host/AdmobSystem.h"
#include "host/ButtonPlatformSupport.h"
#include "host/FBSystem.h"
#include "host/VideoAds.h"
#include "online/GatewayApi.h"
#include "online/ReplaySender.h"
#include "engine/UserDefault.h"
#include "play/DailyChallenge.h"
#include "play/EndScreen.h"
#include "play/LevelParameters.h"
#include "play/LevelProgress.h"
#include "play/PlayPopups.h"
#include "play/PlayRules.h"
#include "play/RunPlayback.h"
#include "play/ReplayStore.h"
#include "play/RunRecorder.h"
#include "shell/ui/DailyReward.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/KeyboardNavigator.h"
#include "shell/ui/OptionsPopup.h"
#include "shell/ui/ShopScene.h"
#include "shell/ui/ToastSystem.h"
#include "store/PlayerOptions.h"
#include "store/UserData.h"

namespace nubo {

namespace {

// Takes one level or endless run from construction to its end screen. A factory sets mode, map and
// seed on a bare scene and then calls initScene, which builds the display and the board, starts
// the countdown and creates either a recorder or a playback. After that statusPlay steers the run:
// update counts timeLeft down in kPlaying, popups and the shop switch to kWaiting, and kWon or
// kFailed cannot be turned back into play. Pairs come in from the board through onKillNubo and
// items go through useItem, both changing the same score, gems and clock. Either end passes
// through endLevel, showEndScreen and endRun, in that order.
constexpr const char* kMusic = "sound/music-background";
constexpr int kBannerPosition = 2;
// Kept free beside the item bar; placeBoard uses it both for the board's centre and for the width
// the board may fill.
constexpr float kBoardMargin = 6.0f;
// Stops a board of few cells from being blown up to fill the whole screen.
constexpr float kMaxBoardScale = 3.0f;
// Seconds between the end screen going up and the full-screen ad, so the result is seen first.
constexpr float kFullAdsDelay = 1.2f;
const engine::Color4B kShopDim{0, 0, 0, 200};

// Sound names are written without their extension throughout; effects and the background music
// both get it here.
std::string soundFile(const char* name) { return std::string(name) + ".mp3"; }

void playSound(const char* name) { engine::AudioEngine::getInstance().playEffect(soundFile(name), false, 1.0f, 0.0f, 1.0f); }

engine::AudioEngine& audio() { return engine::AudioEngine::getInstance(); }

}  // namespace

// The fields must be set before initScene, which reads them to build everything. With no
// fixedSeed_ the run takes its seed from the clock.
engine::RefPtr<PlayNormal> PlayNormal::scene(int mode, int mapId) {
    engine::RefPtr<PlayNormal> scene(new PlayNormal());
    scene->playMode = mode;
    scene->mapId = mapId;
    scene->initScene();
    return scene;
}

engine::RefPtr<PlayNormal> PlayNormal::sceneWithSeed(int mode, int mapId, int64_t seed) {
    engine::RefPtr<PlayNormal> scene(new PlayNormal());
    scene->playMode = mode;
    scene->mapId = mapId;
    scene->fixedSeed_ = seed;
    scene->initScene();
    return scene;
}

// The recording is copied, so the caller's Replay need not outlive the scene. A set replaySource_
// is what tells initScene to build a playback instead of a recorded run.
engine::RefPtr<PlayNormal> PlayNormal::replayScene(const Replay& replay) {
    engine::RefPtr<PlayNormal> scene(new PlayNormal());
    scene->playMode = replay.playMode();
    scene->mapId = replay.level;
    scene->fixedSeed_ = replay.seed;
    scene->replaySource_ = std::make_unique<Replay>(replay);
    scene->daily_ = replay.mode == Replay::kDailyMode;
    scene->day_ = replay.day;
    scene->initScene();
    return scene;
}

// Level and seed both follow from the day alone, so each attempt at one day gets the same deal.
// The attempt is registered here, before the scene is built: leaving the level early does not give
// it back.
engine::RefPtr<PlayNormal> PlayNormal::dailyScene(int64_t day) {
    engine::RefPtr<PlayNormal> scene(new PlayNormal());
    scene->playMode = kNormalMode;
    scene->mapId = DailyChallenge::levelFor(day);
    scene->fixedSeed_ = DailyChallenge::seedFor(day);
    scene->daily_ = true;
    scene->day_ = day;
    scene->countedDaily_ = DailyChallenge::beginAttempt(engine::UserDefault::getInstance(), day);
    scene->initScene();
    return scene;
}

engine::RefPtr<PlayNormal> PlayNormal::bestRunScene(int mode, int level) {
    const ReplayStore store = ReplayStore::inWritablePath();
    // A level of 0 or below asks for the best run of the whole mode.
    std::optional<Replay> best = level > 0 ? store.best(mode, level) : store.bestOfMode(mode);
    if (!best) return nullptr;
    engine::RefPtr<PlayNormal> scene = replayScene(*best);
    // Not null here: replayScene has gone through initScene, which creates the playback whenever a
    // recording is given.
    RunPlayback* playback = scene->getPlayback();
    playback->setBackCallback([] { GlobalManager::getInstance()->enterWorldMapScene(); });
    playback->setDoneCallback([](const RunPlayback::Result& result) {
        if (!result.verified) ToastSystem::system()->showText(kRunWentOtherwise);
    });
    return scene;
}

// Defined here, where RunPlayback and RunRecorder are complete types; the header only declares
// them, and the unique_ptr members need the full types to delete them.
PlayNormal::~PlayNormal() = default;

// Two layers fix the drawing order: the item bar and the display go on the lower one, the board
// and the countdown label on the upper one. Popups are added to the scene itself at 10 and so
// cover both. The scene's child list owns the layers, the members only watch them.
PlayNormal::PlayNormal() {
    auto base = engine::Layer::create();
    base->setPosition(0, 0);
    addChild(base, 0);
    baseLayer = base.get();
    auto top = engine::Layer::create();
    top->setPosition(0, 0);
    addChild(top, 1);
    topLayer = top.get();
    languageCode = engine::Language::getCurrentLanguageCode();
}

// --- building ---------------------------------------------------------------------------------------

void PlayNormal::initScene() {
    // isPlayback() still answers false during set-up, because playback_ is created at the end of
    // this method. Code that runs until then has to look at this flag or at replaySource_.
    const bool playback = replaySource_ != nullptr;
    if (!playback) AdmobSystem::system()->showAdmob(kBannerPosition);
    // Everything random in the run follows from this seed, so a replay needs nothing more.
    seed_ = fixedSeed_ ? *fixedSeed_ : engine::TimeSource::now();
    level = mapId;
    engine::logDebug("play map %d", mapId);
    GlobalManager::setLastPlayMode(playMode);
    computeLevelParameters();
    if (!playback) trackScreen();
    score = 0;
    // A playback starts from the gems the recorded run had, not from the player's present balance,
    // so that the same items can be afforded at the same moments. It has to be set before
    // drawGameTable shows it.
    live = playback ? replaySource_->gems : UserData::getLive();
    RunRandom look(seed_);  // the background too, so a replay looks as the run did
    // The remainder picks one of three pictures: a draw of 7 gives 7 % 3 + 1 = 2, so
    // background2.png.
    initBackground("background" + std::to_string(look.next() % 3 + 1) + ".png");
    drawGameTable();
    // Comes after drawGameTable so that the new board is told to wait as well.
    setStatusPlay(kWaiting);
    startSequence();
    playSound("sound/ready");
    if (playback) {
        // Made last because it is handed the finished scene. The recording moves into it, and
        // replaySource_ is emptied so that it no longer marks a set-up in progress.
        playback_ = std::make_unique<RunPlayback>(*this, std::move(*replaySource_));
        replaySource_.reset();
    } else {
        recorder_ = std::make_unique<RunRecorder>(*this, runHeader());
        // Read now because a win or a loss is saved before endRun: by then the stored best may
        // already be this run's own score, and listOfRun could not tell that the run had beaten
        // it.
        bestAtStart_ = UserData::getHighScore(playMode);
    }
}

// Describes the run's starting conditions, so it is taken once live, seed_ and the level are set
// and before play can change the gems.
Replay PlayNormal::runHeader() const {
    Replay header;
#ifdef NUBO_VERSION
    header.gameVersion = NUBO_VERSION;
#endif
    // A daily run is stored under its own mode value; replayScene turns that back into a daily
    // scene and gets the mode to play from replay.playMode().
    header.mode = daily_ ? Replay::kDailyMode : static_cast<uint8_t>(playMode);
    header.day = daily_ ? day_ : 0;
    header.level = mapId;
    header.seed = seed_;
    header.levelType = UserData::getPlayType(playMode);
    header.gems = live;
    header.furthestLevel = UserData::getLevel(playMode);
    const engine::Size design = engine::Director::getInstance().getVisibleSize();
    header.designWidth = design.width;
    header.designHeight = design.height;
    return header;
}

// A scene has either a recorder or a playback, so one of the two parts applies. When the
// recorder's finish returns no replay, nothing is kept or sent and recorded_ stays empty.
void PlayNormal::endRun(int outcome) {
    if (recorder_) {
        if (auto replay = recorder_->finish(outcome, score)) {
            recorded_ = std::move(replay);
            ReplayStore::inWritablePath().keep(*recorded_);
            sendForItsList(*recorded_);
        }
    }
    if (playback_) playback_->finish(outcome, score);
}

std::string PlayNormal::listOfRun(const Replay& run) const {
    // A repeated attempt at the day gets an empty name, which sendForItsList takes as nothing to
    // send. For the other modes the comparison is strict: with a best of 500 at the start, a run
    // of 500 is not sent and one of 510 is.
    if (daily_) return countedDaily_ ? GatewayApi::dailyGameId(day_) : "";
    // Both modes' lists hold the record's best, the best one run reached, won or lost.
    return run.finalScore > bestAtStart_ ? GatewayApi::gameId(playMode) : "";
}

void PlayNormal::sendForItsList(const Replay& run) {
    const std::string list = listOfRun(run);
    if (!list.empty()) ReplaySender::system()->queue(list, run.level, run.finalScore, run.encode());
}

// Derives the board and the clock from mode and level, and fills the clock to its limit. It must
// run before drawGameTable, which shows timeLeft and sizes the board from columns and rows.
void PlayNormal::computeLevelParameters() {
    LevelParameters parameters = LevelParameters::forLevel(playMode, level);
    levelType = parameters.levelType();
    timeLimit = parameters.timeLimit();
    columns = parameters.columns();
    rows = parameters.rows();
    kindCount = parameters.kindCount();
    timeLeft = static_cast<float>(timeLimit);
    cellWidth = 50.0f;
    cellHeight = 50.0f;
}

void PlayNormal::trackScreen() {
    if (playMode == kEndlessMode) {
        ButtonPlatformSupport::trackScreen("PlayGame Screen Endless Android");
    } else {
        char name[64];
        std::snprintf(name, sizeof name, "%s map %d", "PlayGame Screen Normal Android", mapId);
        ButtonPlatformSupport::trackScreen(name);
    }
    ButtonPlatformSupport::trackEvent("total play Android", "Click  Android");
}

// The bar and the display are built before the board because placeBoard asks them for their width
// and height.
void PlayNormal::drawGameTable() {
    ItemBar::Handlers items{handler(&PlayNormal::actionGameBoom), handler(&PlayNormal::actionGameClock),
                            handler(&PlayNormal::actionGameRefresh), handler(&PlayNormal::actionGameHelp),
                            handler(&PlayNormal::actionGamePause)};
    itemBar.build(baseLayer.get(), visibleSize, std::move(items));
    hud.build(baseLayer.get(), visibleSize, playMode, level, languageCode, handler(&PlayNormal::actionGameStore));
    hud.showScore(score);
    hud.showLive(live);
    hud.showSecondsLeft(timeLeft);
    placeBoard();
}

void PlayNormal::placeBoard() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    float boomW = itemBar.boomWidth();
    float bannerH = AdmobSystem::system()->getHeightSmartBanner();
    float barH = hud.barHeight();

    // Centres the board in the space right of the item bar, then nudges it right by the column
    // count. With W 800, a bar of 74 and 10 columns: (800 - 74 - 6) / 2 = 360, plus 80 for bar and
    // margin, plus 9 * 3 / 2 = 13 in whole numbers, gives 453.
    float x = (W - boomW - kBoardMargin) / 2 + boomW + kBoardMargin + static_cast<float>((columns - 1) * 3 / 2);
    // The same vertically, between the banner below and the display's bar above. With H 480, a
    // banner of 50, a bar of 30 and 6 rows: 200 + 50 + 18 = 268.
    float y = (H - bannerH - barH) / 2 + bannerH + static_cast<float>(rows * 3);
    auto holder = engine::Sprite::create();
    holder->setContentSize({columns * cellWidth, rows * cellHeight});
    holder->setAnchorPoint({0.5f, 0.5f});
    holder->setPosition(x, y);
    topLayer->addChild(holder);
    boardHolder = holder.get();

    engine::RefPtr<MapNubo> node = MapNubo::create();
    if (playMode == kNormalMode) {
        int step = (level - 1) / 4;
        engine::logDebug("max creep %d %d", step + 1, step + 12);
    }
    node->setKindCount(kindCount);
    node->setLevelType(levelType);
    node->setGame(this);
    node->holdInputUntilFlip();  // the faces stay hidden until the start sequence turns them
    node->setSeed(seed_);
    node->setPosition(0, 0);
    holder->addChild(node);
    board = node.get();
    node->initMap(columns, rows, {cellWidth, cellHeight}, level, playMode);

    // The board is laid out in unscaled 50-unit cells and its holder is then scaled to fit, taking
    // the tighter of the two directions. A 10 by 6 board measures 500 by 300; in a free area of
    // 720 by 400 the ratios are 1.44 and 1.33, so 1.33 is used and both sides fit.
    float availW = W - boomW - kBoardMargin;
    float availH = H - bannerH - barH;
    const engine::Size& size = holder->getContentSize();
    float s = std::min(availW / size.width, availH / size.height);
    if (s > kMaxBoardScale) s = kMaxBoardScale;
    engine::logDebug("scaleTable final--------- %f", s);
    holder->setScale(s);
    if (!replaySource_) DailyReward::system();  // a playback asks the gateway nothing
}

void PlayNormal::startSequence() {
    using namespace engine;
    // Two timelines start together here and have to agree with kFlipAt and kStartSequence. On the
    // label, four beats of 0.5 s end at 2 s with "Go", and one more second brings the flip at 3 s.
    // On the scene, startPlaying follows at 4 s, which leaves the tiles a second to turn.
    engine::Sprite* holder = boardHolder.get();
    auto ready = Label::createWithBMFont("fonts/text-font.fnt", "READY!");
    ready->setName("ready");
    ready->setAnchorPoint({0.5f, 0.5f});
    ready->setPosition(holder->getPosition());
    ready->setScale(0.5f);
    topLayer->addChild(ready, 1);

    // The label owns its actions, so a counted reference to it inside one of them would keep it
    // alive in a circle; the callbacks hold weak ones.
    WeakRef<Label> label(ready.get());
    WeakRef<MapNubo> tiles = board;
    // With reduced motion the label keeps still for the beat's time; the sequence's timing stays.
    auto beat = PlayerOptions::game().isReducedMotion()
                    ? Sequence::create({DelayTime::create(0.5f)})
                    : Sequence::create({ScaleTo::create(0.2f, 1.1f), DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.0f)});
    ready->runAction(Sequence::create({
        Repeat::create(beat, 4),
        CallFunc::create([label] {
            if (Label* l = label.get()) l->setString("Go");
            playSound("sound/go");
        }),
        DelayTime::create(1.0f),
        // The label's fade after this would be unseen: it has left the screen.
        CallFunc::create([tiles] {
            if (MapNubo* b = tiles.get()) b->flipCard();
        }),
        RemoveSelf::create(),
    }));
    // Runs on the scene, not on the label: the label removes itself at the flip, and an action of
    // its own would end with it.
    runAfter(kStartSequence, &PlayNormal::startPlaying);
}

bool PlayNormal::isSettledForDialog() const {
    if (optionsPopup_) return false;  // the options hold the scene already; the gift waits for them
    // A dialog pausing a playback would make it go otherwise than its recording: the gift waits.
    if (playback_ && !playback_->isDone()) return false;
    const MapNubo* b = board.get();
    // With no board there is nothing in motion that a dialog could interrupt.
    if (!b) return true;
    for (const auto& tile : b->getTiles()) {
        if (!tile->isIdle()) return false;
    }
    return true;
}

void PlayNormal::startPlaying() {
    startSequenceOver = true;
    // Started even when a popup is about to open, so that the pause popup has music to pause and
    // closing it has music to resume.
    audio().playBackgroundMusic(soundFile(kMusic), true);
    // A popup or the shop opened during the countdown keeps the level waiting; closing it is what
    // sets kPlaying then.
    if (currentPopup) return;
    if (pauseAfterStart) {
        // P was pressed while the tiles turned: the player gets the pause the moment play would begin.
        pauseAfterStart = false;
        actionGamePause(nullptr);
        return;
    }
    setStatusPlay(kPlaying);
}

// --- state, clock and score -------------------------------------------------------------------------

void PlayNormal::setStatusPlay(int state) {
    // Won and failed are for good: a popup closed or a shop left afterwards must not restart the level.
    if (isLevelOver() && (state == kWaiting || state == kPlaying)) return;
    statusPlay = state;
    // The board keeps its own copy of the state, so statusPlay is changed through this method and
    // not directly.
    if (MapNubo* b = board.get()) b->setPlayStatus(state);
}

void PlayNormal::update(float dt) {
    // Stops the clock while a popup is open and after the end; it also keeps the win and the loss
    // below from being triggered again on the next frame.
    if (statusPlay != kPlaying) return;
    timeLeft -= dt;
    MapNubo* b = board.get();
    // Tested before the clock, so a board emptied in the very frame the time runs out is still a
    // win. An endless run is not won this way.
    if (playMode == kNormalMode && b && b->countCardOnMap() == 0) {
        getPlusScoreWinLevel();
        return;
    }
    hud.showSecondsLeft(timeLeft);
    if (timeLeft > 0) {
        float percent = hud.showTimePercent(PlayRules::timeBarPercent(timeLeft, timeLimit));
        // The markers follow the percentage the bar reports back, and winLevel later derives the
        // stars from those same markers.
        if (playMode == kNormalMode) hud.showStarMarkers(PlayRules::starMarkersAt(percent));
    } else if (clockUses <= 0) {
        // The offer of more time is made when no clock item has been used in this run. Once one
        // has been used, by its button or through this popup, running out of time loses the level.
        actionGameBuyTimeOrDie();
    } else {
        failedLevel();
    }
}

// In endless mode a pair also gives time back, by changing timeLeft in place; the next update
// shows it. Normal mode gains points alone.
void PlayNormal::onKillNubo(int multiplier) {
    if (playMode == kEndlessMode) PlayRules::addEndlessPairTime(timeLeft, timeLimit);
    addScore(multiplier);
}

// n counts pairs' worth of points, not points: a combo passes its multiplier, and a bonus label
// passes 1.
void PlayNormal::addScore(int n) {
    score += n * PlayRules::kPointsPerPair;
    updateAchiment();
    hud.showScore(score);
}

void PlayNormal::updateAchiment() {
    // Watching a recorded run must not unlock anything for the player who watches it.
    if (isPlayback()) return;
    for (int index : PlayRules::achievementsReached(score)) ButtonPlatformSupport::unlockAchiement(index);
}

void PlayNormal::enableUseItemInGame(bool enable) { enableUseItem = enable; }

// --- notifications and keys -------------------------------------------------------------------------

void PlayNormal::onEnter() {
    BaseHomeScene::onEnter();
    listenForBackKey();
    scheduleUpdate();
    observeNotifications();
}

void PlayNormal::onExit() {
    // Undoes what onEnter set up, so a scene that is put on stage again starts ticking and
    // listening exactly once.
    unscheduleUpdate();
    audio().stopBackgroundMusic(false);
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    BaseHomeScene::onExit();  // unregisters the listeners
}

void PlayNormal::observeNotifications() {
    // These callbacks hold a plain `this`, which is valid because onExit removes them before the
    // scene can go away.
    auto& centre = engine::NotificationCenter::getInstance();
    centre.addObserver(this, kDailyNotification, [this](const engine::Value& v) { updateLiveNoti(v); });
    centre.addObserver(this, kVideoNotification, [this](const engine::Value& v) { watchVideoSuccess(v); });
    centre.addObserver(this, kShopClosedNotification, [this](const engine::Value& v) { resumeAfterBuyInAPP(v); });
}

void PlayNormal::runAfter(float delay, void (PlayNormal::*step)()) {
    // The scene owns the action, so the callback holds it weakly to avoid a circle that would keep
    // the scene alive.
    engine::WeakRef<PlayNormal> self(this);
    runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create([self, step] {
                                            if (PlayNormal* s = self.get()) (s->*step)();
                                        })}));
}

void PlayNormal::deferWhileOnStage(std::function<void(PlayNormal&)> fn) {
    // Being alive is not enough: something else may still hold a scene that has left the stage,
    // hence the isRunning test as well.
    engine::WeakRef<PlayNormal> self(this);
    engine::Scheduler::performFunctionInMainThread([self, fn = std::move(fn)] {
        PlayNormal* scene = self.get();
        if (scene && scene->isRunning()) fn(*scene);
    });
}

void PlayNormal::updateLiveNoti(const engine::Value& object) {
    if (isPlayback()) return;  // the recording carries the gems the run got
    int gems = object.asInt();
    // The value is an amount to add, unlike the full balance that watchVideoSuccess reads from the
    // record. With 5 gems and a gift of 3, 8 is noted for the replay and shown, and only then
    // written to the record from live.
    setLiveFromOutside(live + gems);
    UserData::setLive(live);
    UserData::save();
    engine::logDebug("DAILY_SYSTEM_NOTI add %d", gems);
}

void PlayNormal::watchVideoSuccess(const engine::Value& /*object*/) {
    if (isPlayback()) return;
    // The reward gem reaches the record after this notification: read the balance a frame later.
    deferWhileOnStage([](PlayNormal& scene) { scene.setLiveFromOutside(UserData::getLive()); });
}

void PlayNormal::setLiveFromOutside(int gems) {
    // The recorder is given the new total, not the difference. The caller takes care of the
    // record: nothing is saved here.
    if (recorder_) recorder_->noteGems(gems);
    live = gems;
    hud.showLive(live);
}

void PlayNormal::resumeAfterBuyInAPP(const engine::Value& /*object*/) {
    deferWhileOnStage([](PlayNormal& scene) {
        // The shop has removed itself; a popup opened since (an end screen) stays the current one.
        engine::Node* popup = scene.currentPopup.get();
        if (!popup || !popup->getParent()) scene.currentPopup.reset();
        // Has no effect once the level is over, so leaving the shop cannot revive a finished run.
        scene.setStatusPlay(kPlaying);
    });
}

// P both opens and closes the pause popup. Back opens it but does nothing here while a popup is
// up.
void PlayNormal::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back && key != engine::KeyCode::P) return;
    engine::Node* popup = currentPopup.get();
    if (key == engine::KeyCode::P && popup && popup->getName() == PlayPopups::kPauseName) {
        resumeButtonHandler(nullptr);  // P again resumes, as the popup's buttons do
        return;
    }
    if (popup) return;
    // Waiting without a popup means the countdown is running. Pausing at once would clash with it,
    // so P is remembered for startPlaying; Back is ignored.
    if (statusPlay == kWaiting) {
        if (key == engine::KeyCode::P && !startSequenceOver) pauseAfterStart = true;
        return;
    }
    actionGamePause(nullptr);
}

void PlayNormal::onWindowFocusLost() {
    // Nothing to do when a popup already holds the clock or the level has ended. During the
    // countdown the pause is put off in the same way as for P.
    if (currentPopup || isLevelOver()) return;
    if (statusPlay == kWaiting) {
        if (!startSequenceOver) pauseAfterStart = true;
        return;
    }
    actionGamePause(nullptr);
}

// Gives no board while a popup is open, so the arrow keys cannot move the cursor beneath it.
KeyboardBoard* PlayNormal::keyboardBoard() { return board.get() && !currentPopup ? this : nullptr; }

void PlayNormal::moveBoardCursor(engine::KeyCode arrow) {
    MapNubo* b = board.get();
    if (!b) return;
    switch (arrow) {
        case engine::KeyCode::Left: b->moveCursor(-1, 0); break;
        case engine::KeyCode::Right: b->moveCursor(1, 0); break;
        case engine::KeyCode::Up: b->moveCursor(0, -1); break;  // rows count from the top
        case engine::KeyCode::Down: b->moveCursor(0, 1); break;
        default: break;
    }
}

void PlayNormal::pickAtBoardCursor() {
    if (MapNubo* b = board.get()) b->pickAtCursor();
}

// --- buttons ----------------------------------------------------------------------------------------

engine::MenuItem::Callback PlayNormal::handler(Handler method) {
    // The buttons sit below the scene in the node tree, so their callbacks hold it weakly; a
    // counted reference would close a circle.
    engine::WeakRef<PlayNormal> self(this);
    return [self, method](engine::Ref* sender) {
        if (PlayNormal* scene = self.get()) (scene->*method)(sender);
    };
}

void PlayNormal::goToMenu(engine::Ref* /*sender*/) { GlobalManager::getInstance()->enterWorldMapScene(); }

// Opens the world map just as goToMenu does; no level is started from here.
void PlayNormal::nextLevelAction(engine::Ref* /*sender*/) { GlobalManager::getInstance()->enterWorldMapScene(); }

// Starts over from mapId, since level may have been changed by a saved win. A plain level gets a
// new seed and so a new deal, while a daily one is dealt the same board again.
void PlayNormal::replayButtonHandler(engine::Ref* /*sender*/) {
    if (engine::Node* popup = currentPopup.get()) popup->removeFromParentAndCleanup(true);
    currentPopup.reset();
    // Another go at the day's deal is another daily attempt (one that counts for nothing).
    engine::Director::getInstance().replaceScene(daily_ ? PlayNormal::dailyScene(day_) : PlayNormal::scene(playMode, mapId));
}

void PlayNormal::shareToFacebook(engine::Ref* /*sender*/) {
    char text[48];
    std::snprintf(text, sizeof text, "I got %d scores", score);
    FBSystem::system()->showShareOpenGraph(text);
}

void PlayNormal::showVideo(engine::Ref* /*sender*/) {
    // Asked again at the press: the end screen looked for a video when it was built, and there may
    // be none by now.
    if (VideoAds::system()->isVideoAdsExist()) VideoAds::system()->showVideoAds();
}

void PlayNormal::showFullAds() { AdmobSystem::system()->showInterstitialAdWithTurn(0); }

// --- items ------------------------------------------------------------------------------------------

void PlayNormal::actionGameBoom(engine::Ref* sender) { useItem(ItemRules::Item::Boom, sender, boomUses); }

void PlayNormal::actionGameRefresh(engine::Ref* sender) { useItem(ItemRules::Item::Refresh, sender, refreshUses); }

void PlayNormal::actionGameClock(engine::Ref* sender) { useItem(ItemRules::Item::Clock, sender, clockUses); }

void PlayNormal::useItem(ItemRules::Item item, engine::Ref* sender, int& uses) {
    // After the end the gems would buy nothing.
    if (isLevelOver()) return;
    // The decision rests on the gems and on how often this item was used so far, so it is made
    // before either changes. The counter comes in by reference, which lets one method serve all
    // three items.
    ItemRules::Decision decision = ItemRules::decide(item, enableUseItem, live, uses);
    if (decision.outcome == ItemRules::Outcome::Blocked) {
        if (item == ItemRules::Item::Boom) engine::logDebug("enableUseItem");
        return;
    }
    if (decision.outcome == ItemRules::Outcome::OpenShop) {
        actionGameStore(nullptr);
        return;
    }
    const ItemRules::Rule& rule = ItemRules::rule(item);
    ++uses;
    if (decision.disableButton) {
        // The sender may be null or something other than a menu item; the cast then gives null and
        // no button is disabled.
        if (auto* button = dynamic_cast<engine::MenuItem*>(sender)) button->setEnabled(false);
    }
    if (!isPlayback()) ButtonPlatformSupport::trackEvent(rule.event, ItemRules::kTrackAction);
    // Added to what is left, which can be slightly below zero when the item is bought from the
    // time-out popup.
    if (item == ItemRules::Item::Clock) timeLeft += PlayRules::kClockItemSeconds;
    playSound(rule.sound);
    if (item == ItemRules::Item::Clock) {
        hud.showTimePercent(PlayRules::timeBarPercent(timeLeft, timeLimit));
        hud.showSecondsLeft(timeLeft);
    }
    spendGems(rule.cost);
    // The clock item needs no board and is complete by now; the other two act on the tiles once
    // they are paid for.
    MapNubo* b = board.get();
    if (!b) return;
    if (item == ItemRules::Item::Boom) b->removeRandomCouple();
    if (item == ItemRules::Item::Refresh) b->reloadNubo();
}

void PlayNormal::spendGems(int cost) {
    live -= cost;
    hud.showLive(live);
    // A playback changes the number on screen but leaves the player's own gems alone. In a live
    // run each spend is saved at once, so quitting the level does not bring the gems back.
    if (isPlayback()) return;
    UserData::setLive(live);
    UserData::save();
}

void PlayNormal::actionGameStore(engine::Ref* /*sender*/) {
    // Stops the clock while the shop is open. The music plays on, and the way back is the shop's
    // notification to resumeAfterBuyInAPP rather than resumeButtonHandler.
    setStatusPlay(kWaiting);
    auto shop = ShopScene::create(kShopDim);
    shop->setAnchorPoint({0, 0});
    shop->setPosition(0, 0);
    addChild(shop, 10);
    currentPopup = shop.get();
}

// --- level end --------------------------------------------------------------------------------------

void PlayNormal::endLevel(int state) {
    // Can run twice for one win, first when the bonus starts and again in winLevel.
    audio().pauseBackgroundMusic();
    setStatusPlay(state);
    if (MapNubo* b = board.get()) b->endGame();
}

void PlayNormal::getPlusScoreWinLevel() {
    using namespace engine;
    // The state becomes final before the bonus flies, so update stops and the remaining time can
    // no longer shrink.
    endLevel(kWon);
    int n = PlayRules::bonusSeconds(timeLeft);
    ProgressTimer* bar = hud.timeBar();
    Label* scoreText = hud.scoreLabel();
    // With no bonus seconds, or with the bar or the score text missing, no labels fly and no bonus
    // is added; winLevel still follows.
    if (n > 0 && bar && scoreText) {
        // A node's position is relative to its parent, so the parent converts it. The labels are
        // children of the scene, not of the display.
        Vec2 from = bar->getParent()->convertToWorldSpace(bar->getPosition());
        Vec2 to = scoreText->getParent()->convertToWorldSpace(scoreText->getPosition());
        for (int i = 0; i < n; ++i) flyBonusLabel(i, from, to);
    }
    // The bar empties at the pace the labels leave it: n labels, one every kBonusLabelStep.
    if (bar) bar->runAction(ProgressTo::create(static_cast<float>(n) * PlayRules::kBonusLabelStep, 0.0f));
    // winLevel saves and records the score as it stands then, so this delay has to outlast the
    // last label's landing for its points to count.
    runAfter(PlayRules::winDelay(n), &PlayNormal::winLevel);
}

// Each label waits for its turn, flies to the score and adds its point on landing, so the total
// climbs label by label. The points come from the callback and not from the text the label shows.
void PlayNormal::flyBonusLabel(int index, const engine::Vec2& from, const engine::Vec2& to) {
    using namespace engine;
    auto label = Label::createWithBMFont("fonts/text 2-export.fnt", GlobalManager::getIntToStr(10));
    label->setName("bonus");
    label->setVisible(false);
    // Not drawn from the run's seed: it bends the flight path alone, and neither the deal nor the
    // score depends on it.
    float r = static_cast<float>(lrand48() % 400);
    float H = visibleSize.height;
    BezierConfig curve;
    // Odd labels swing out to the right of the bar, even ones along the left edge. With from.x
    // 200, r 120 and H 480, an odd label bends through (370, 240) and (370, 360), an even one
    // through (0, 360) and (0, 560).
    if (index % 2 == 1) {
        float x = static_cast<float>(static_cast<int>(from.x + 50 + r));
        curve.controlPoint1 = {x, H / 2};
        curve.controlPoint2 = {x, H / 2 + r};
    } else {
        curve.controlPoint1 = {0, H / 2 + r};
        curve.controlPoint2 = {0, H / 2 + 200 + r};
    }
    curve.endPosition = to;
    WeakRef<PlayNormal> self(this);
    // Reduced motion: no label flies, but each adds its point when it would have landed.
    const bool still = PlayerOptions::game().isReducedMotion();
    label->runAction(Sequence::create({
        DelayTime::create(static_cast<float>(index) * PlayRules::kBonusLabelStep),
        still ? RefPtr<FiniteTimeAction>(Hide::create()) : RefPtr<FiniteTimeAction>(Show::create()),
        still ? RefPtr<FiniteTimeAction>(DelayTime::create(PlayRules::kBonusLabelFlight))
              : RefPtr<FiniteTimeAction>(BezierTo::create(PlayRules::kBonusLabelFlight, curve)),
        CallFunc::create([self] {
            if (PlayNormal* s = self.get()) s->addScore(1);
        }),
        RemoveSelf::create(),
    }));
    // Faded and shrunk on the last part of its way, so it melts into the score rather than sitting on
    // the HUD's numbers.
    const float landing = PlayRules::kBonusLabelFlight * 0.4f;
    // Start plus landing equals the label's wait plus its full flight, so fading and shrinking end
    // just as it arrives. These run beside the flight as separate actions and cover its last 40
    // percent.
    const float start = static_cast<float>(index) * PlayRules::kBonusLabelStep + PlayRules::kBonusLabelFlight - landing;
    label->runAction(Sequence::create({DelayTime::create(start), FadeOut::create(landing)}));
    label->runAction(Sequence::create({DelayTime::create(start), ScaleTo::create(landing, 0.4f)}));
    label->setPosition(from);
    addChild(label, 10);
}

void PlayNormal::winLevel() {
    endLevel(kWon);
    // Endless runs earn no stars. The markers still stand where the last update left them, since
    // the clock has stopped.
    int stars = playMode == kNormalMode ? PlayRules::starsFor(hud.starMarkers()) : 0;
    // A playback shows its result and reports it, then leaves before anything is saved, sounded or
    // advertised.
    if (isPlayback()) {
        showEndScreen(true, stars);
        endRun(kWon);
        return;
    }
    // Saving may move level and levelType on, so from here mapId is what names the level just
    // played.
    LevelProgress::Win win = saveWin(stars);
    level = win.level;
    levelType = win.levelType;
    showEndScreen(true, stars);
    // Daily wins are left out because they must not change the world map.
    if (playMode == kNormalMode && !daily_) LevelProgress::saveMapStars(mapId, stars);
    endRun(kWon);
    playSound("sound/music-win");
    AdmobSystem::system()->hideAdmob();
    runAfter(kFullAdsDelay, &PlayNormal::showFullAds);
}

// Reached from update when no more time can be bought, or from the time-out popup when the player
// gives up.
void PlayNormal::failedLevel() {
    endLevel(kFailed);
    if (isPlayback()) {
        showEndScreen(false, 0);
        endRun(kFailed);
        return;
    }
    saveLoss();
    showEndScreen(false, 0);
    endRun(kFailed);
    AdmobSystem::system()->hideAdmob();
    runAfter(kFullAdsDelay, &PlayNormal::showFullAds);
    playSound("sound/music-lose");
}

LevelProgress::Win PlayNormal::saveWin(int stars) {
    if (!daily_) return LevelProgress::saveWin(playMode, level, levelType, score, live, stars);
    // A daily win keeps the gems but leaves the progress as it was: handing back the present level
    // and type makes winLevel's assignments change nothing.
    UserData::setLive(live);
    UserData::save();
    if (countedDaily_) DailyChallenge::recordScore(engine::UserDefault::getInstance(), day_, score);
    return {level, levelType, false};
}

void PlayNormal::saveLoss() {
    // The gems are not passed on, because spending and gifts have already saved them.
    if (!daily_) return LevelProgress::saveLoss(playMode, mapId, score);
    if (countedDaily_) DailyChallenge::recordScore(engine::UserDefault::getInstance(), day_, score);
}

// The main button depends on the result: a win leads on to the map, a loss to another go.
// openPopup is not used, as endLevel has already paused the music and kWaiting would be refused
// now.
void PlayNormal::showEndScreen(bool win, int stars) {
    EndScreen::Content content;
    content.win = win;
    content.stars = stars;
    content.score = score;
    content.videoReady = VideoAds::system()->isVideoAdsExist();
    EndScreen::Handlers handlers{handler(&PlayNormal::shareToFacebook), handler(&PlayNormal::goToMenu),
                                 win ? handler(&PlayNormal::nextLevelAction) : handler(&PlayNormal::replayButtonHandler),
                                 handler(&PlayNormal::showVideo)};
    auto screen = EndScreen::build(visibleSize, languageCode, content, std::move(handlers));
    addChild(screen, 10);
    // Marks the end screen as the open popup, so Back and P do not put the pause popup over it.
    currentPopup = screen.get();
}

// --- popups -----------------------------------------------------------------------------------------

std::string PlayNormal::getTextMuliLanguage(const std::string& defaultName, const std::string& vietnameseName,
                                            const std::string& languageCode) {
    return PlayPopups::getTextMuliLanguage(defaultName, vietnameseName, languageCode);
}

void PlayNormal::openPopup(engine::Node* popup) {
    // Comes first so that the clock has stopped by the time the popup is on screen.
    setStatusPlay(kWaiting);
    addChild(popup, 10);
    currentPopup = popup;
    audio().pauseBackgroundMusic();
}

void PlayNormal::actionGamePause(engine::Ref* /*sender*/) {
    if (isLevelOver()) return;  // the end screen is coming: a pause could only restart the level
    openPopup(PlayPopups::pause(visibleSize, languageCode, handler(&PlayNormal::resumeButtonHandler),
                                handler(&PlayNormal::goToMenu), handler(&PlayNormal::actionGameOptions)));
}

void PlayNormal::actionGameOptions(engine::Ref* /*sender*/) {
    // In a run and in its playback alike: the keys' focus starts afresh, since the keys used in the
    // popup are left out of the recording.
    engine::NotificationCenter::getInstance().postNotification(KeyboardNavigator::kStartAfreshNotification);
    // The watcher of a recorded run gets no popup (its taps were never recorded), and a run's options
    // hold the scene, as the daily gift's dialog does: what is done there is not the run's.
    if (isPlayback() || optionsPopup_) return;
    // The options keep their own handle and leave currentPopup alone, so the pause popup beneath
    // is still the current one when they close.
    holdForDialog(this);
    engine::WeakRef<PlayNormal> self(this);
    auto popup = OptionsPopup::create(languageCode, [self] {
        if (PlayNormal* scene = self.get()) releaseAfterDialog(scene);
    });
    addChild(popup, kOptionsZ);
    optionsPopup_ = popup.get();
}

void PlayNormal::actionGameHelp(engine::Ref* /*sender*/) {
    if (isLevelOver()) return;
    openPopup(PlayPopups::help(visibleSize, playMode, handler(&PlayNormal::resumeButtonHandler)));
}

void PlayNormal::actionGameBuyTimeOrDie() {
    // Resuming comes first, so that this popup is gone and the shop can take its place if the gems
    // fall short. Both steps happen in one press, so no update sees the empty clock between them.
    // If the shop closes with no clock item used, the next update finds no time left and makes the
    // offer again.
    engine::WeakRef<PlayNormal> self(this);
    auto clock = [self](engine::Ref* sender) {
        if (PlayNormal* s = self.get()) {
            s->resumeButtonHandler(sender);
            s->actionGameClock(sender);
        }
    };
    auto giveUp = [self](engine::Ref*) {
        if (PlayNormal* s = self.get()) s->failedLevel();
    };
    openPopup(PlayPopups::buyTime(visibleSize, languageCode, clock, giveUp));
}

void PlayNormal::resumeButtonHandler(engine::Ref* /*sender*/) {
    if (engine::Node* popup = currentPopup.get()) popup->removeFromParentAndCleanup(true);
    // Cleared by hand because the node may still be held elsewhere, for instance by the button
    // press being handled, and the weak handle would then not read empty yet.
    currentPopup.reset();
    setStatusPlay(kPlaying);
    audio().resumeBackgroundMusic();
}

}  // namespace nubo
