// The high score board's layout, tabs, list and login button.
#include "shell/HighScore.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/TimeSource.h"
#include "engine/UIScrollView.h"
#include "engine/UserDefault.h"
#include "host/DesktopHost.h"
#include "online/AccountSystem.h"
#include "online/GatewayApi.h"
#include "online/HighScoreSystem.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "shell/ui/PopupTopLayer.h"
#include "store/UserData.h"

namespace nubo {

namespace {

// Where the board's picture leaves room: its list box starts 42 points above the bottom edge, and the
// footer with the best score runs from x = 150 to the right edge, 8 to 38 points up.
constexpr engine::Vec2 kLoginAt{12, 5};
// Halfway up the footer: (8 + 38) / 2 = 23.
constexpr float kFooterMiddle = 23;
// Measured from the picture's right edge to the button's centre, so the button follows the edge if
// the picture's width changes.
constexpr float kWatchRightInset = 36;
constexpr float kWatchScale = 0.42f;

engine::RefPtr<engine::Label> whiteLabel(const std::string& text) {
    auto label = engine::Label::createWithTTF(text, HighScore::kFont, 18);
    label->setTextColor(engine::Color4B::WHITE);
    return label;
}

}  // namespace

engine::RefPtr<HighScore> HighScore::create() { return engine::RefPtr<HighScore>(new HighScore()); }

// Covers a board destroyed without onExit. After a normal exit leaveServices finds listening_
// false and does nothing.
HighScore::~HighScore() { leaveServices(); }

// Must run once after create() and before the board enters a scene: onEnter requests the list for
// currentMode, and the replies write to labels made here.
void HighScore::initHighScore(engine::MenuItem::Callback closeCallback) {
    using engine::Vec2;
    const engine::Size visibleSize = engine::Director::getInstance().getVisibleSize();

    auto bg = engine::Sprite::create("high-score-bg.png");
    bg->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(bg);
    // onReceiveData takes its widths from this picture and ignores replies while it is missing.
    background = bg.get();
    const float W = bg->getContentSize().width;
    const float H = bg->getContentSize().height;

    auto strip = engine::Sprite::createWithSpriteFrameName("high-score-type-bg.png");
    strip->setAnchorPoint({0, 1});
    strip->setPosition(9, H - 6);
    bg->addChild(strip);
    const float w = strip->getContentSize().width;
    const float h = strip->getContentSize().height;
    // Three tabs share the strip: normal, endless, daily.
    const Vec2 normalAt{9 + w / 6, H - 6 - 0.5f * h};
    // Each tab is centred in its third of the strip: for a strip 300 wide the centres are 9 + 50,
    // 9 + 150 and 9 + 250. The 9 is the strip's own left offset.
    const Vec2 endlessAt{9 + w / 2, H - 6 - 0.5f * h};
    const Vec2 dailyAt{9 + 5 * w / 6, H - 6 - 0.5f * h};

    auto menu = engine::Menu::create();
    // With the menu at the picture's origin, the item positions below are plain picture
    // coordinates.
    menu->setPosition(0, 0);
    bg->addChild(menu, 1);
    // The menu owns the item; the returned pointer is borrowed. Positions are passed in picture
    // coordinates, with the anchor deciding which point of the button lands there.
    auto button = [&](const char* frame, float scale, engine::MenuItem::Callback callback, Vec2 anchor, Vec2 at) {
        auto item = MenuItemSpriteScale::create(frame, scale, std::move(callback), true);
        item->setAnchorPoint(anchor);
        item->setPosition(at);
        menu->addChild(item);
        return item.get();
    };
    closeButton = button("pop-close-btn.png", 0.9f, std::move(closeCallback), {0.5f, 0.5f}, {W, H});
    closeButton->setName("close");  // the back key presses it
    // A player already logged in gets no login button, so loginButton stays empty and has to be
    // checked before use.
    if (!AccountSystem::system()->isLogin())
        // Below the list, left of the footer with the player's best.
        loginButton = button("pop-login-btn.png", 0.93f, [this](engine::Ref* s) { loginButtonClicked(s); }, {0, 0},
                             {kLoginAt.x, kLoginAt.y});
    endlessTab = button("high-score-endless.png", 0.93f, [this](engine::Ref* s) { typeEndlessClicked(s); },
                        {0.5f, 0.5f}, endlessAt);
    endlessTab->setVisible(false);
    normalTab = button("high-score-normal.png", 0.93f, [this](engine::Ref* s) { typeNormalClicked(s); },
                       {0.5f, 0.5f}, normalAt);
    dailyTab = button("high-score-daily.png", 0.93f, [this](engine::Ref* s) { typeDailyClicked(s); }, {0.5f, 0.5f},
                      dailyAt);
    // The game's replay picture, under the "No connection" message; shown only with it.
    retryButton = button("pop-pause-replay.png", 0.93f, [this](engine::Ref* s) { retryButtonClicked(s); },
                         {0.5f, 0.5f}, {W / 2, H / 2 - 42});
    retryButton->setScale(0.5f);
    retryButton->setVisible(false);
    // "watch best run": the player's own best kept run of the mode shown.
    // At the footer's right end, beside the best score it plays back.
    watchButton = button("watch-run.png", 0.93f, [this](engine::Ref*) { GlobalManager::getInstance()->watchBestRun(currentMode); },
                         {0.5f, 0.5f}, {W - kWatchRightInset, kFooterMiddle});
    watchButton->setScale(kWatchScale);
    watchButton->setName("watch");

    auto selected = [&](const char* frame, Vec2 at, bool shown) {
        auto sprite = engine::Sprite::createWithSpriteFrameName(frame);
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(at);
        sprite->setVisible(shown);
        bg->addChild(sprite);
        return sprite.get();
    };
    // These starting visibilities are provisional: showTabs at the end sets them again for the
    // actual mode.
    endlessSelected = selected("high-score-endless-selected.png", endlessAt, true);
    normalSelected = selected("high-score-normal-selected.png", normalAt, false);
    dailySelected = selected("high-score-daily-selected.png", dailyAt, false);

    auto status = whiteLabel("loading ...");
    status->setPosition(W / 2, H / 2);
    bg->addChild(status);
    statusLabel = status.get();

    // The board opens on the mode played last. This must be set before ownScoreText and showTabs
    // below use it.
    currentMode = GlobalManager::getLastPlayMode();
    auto best = whiteLabel(ownScoreText(currentMode));
    best->setAnchorPoint({0, 0});
    best->setPosition(W / 2 - 20, 10);
    bg->addChild(best);
    bestScoreLabel = best.get();

    // The list gets a layer of its own so that it can be emptied in one call without touching the
    // tabs, buttons or labels.
    auto holder = engine::Layer::create();
    bg->addChild(holder);
    listHolder = holder.get();
    // Comes last because it changes all three tabs and all three selected pictures, which must
    // exist by now.
    showTabs(currentMode);
}

void HighScore::onEnter() {
    engine::Layer::onEnter();
    // Listeners are added before the requests go out, so that a reply arriving at once isn't
    // missed. listening_ records that there is something to remove later.
    HighScoreSystem::system()->addListener(this);
    AccountSystem::system()->addListener(this);
    listening_ = true;
    requestEverything();
}

// The player's own normal and endless scores are sent before the list is asked for. The daily
// score is not sent from here; on the daily tab only its list is requested.
void HighScore::requestEverything() {
    HighScoreSystem* scores = HighScoreSystem::system();
    scores->pushHighscore(kNormalMode);
    scores->pushHighscore(kEndlessMode);
    scores->getHighScore(currentMode);
}

// A retry repeats the whole opening round, score uploads included, for the tab now shown.
void HighScore::retryButtonClicked(engine::Ref*) {
    if (engine::MenuItem* retry = retryButton.get()) retry->setVisible(false);
    statusLabel->setString("loading ...");
    requestEverything();
}

void HighScore::onExit() {
    leaveServices();
    engine::Layer::onExit();
}

void HighScore::leaveServices() {
    // Both onExit and the destructor come here. The flag makes the removal happen once per
    // onEnter, and not at all for a board that never entered a scene.
    if (!listening_) return;
    listening_ = false;
    HighScoreSystem::system()->removeListener(this);
    AccountSystem::system()->removeListner(this);
}

void HighScore::typeNormalClicked(engine::Ref*) { showMode(kNormalMode); }

void HighScore::typeEndlessClicked(engine::Ref*) { showMode(kEndlessMode); }

void HighScore::typeDailyClicked(engine::Ref*) { showMode(kDailyTab); }

std::string HighScore::ownScoreText(int mode) {
    if (mode != kDailyTab) return std::to_string(UserData::getHighScore(mode));
    engine::UserDefault& store = engine::UserDefault::getInstance();
    const int64_t today = GatewayApi::dayOf(engine::TimeSource::now());
    // A daily score counts only on its own day. If the stored day is 20447 and today is 20448, the
    // label shows "-" rather than yesterday's score; a store without the key gives day 0 and also
    // "-".
    const bool played = store.getIntegerForKey(kDailyCountedDayKey, 0) == static_cast<int>(today);
    return played ? std::to_string(store.getIntegerForKey(kDailyCountedScoreKey, 0)) : "-";
}

void HighScore::loginButtonClicked(engine::Ref*) { AccountSystem::system()->showLogin(); }

// Switching clears the old rows at once, so they never stand under the new tab while its list
// loads. currentMode changes first, and a late reply for the previous tab is then dropped by
// onReceiveData.
void HighScore::showMode(int mode) {
    currentMode = mode;
    if (listHolder) listHolder->removeAllChildren();
    if (engine::MenuItem* retry = retryButton.get()) retry->setVisible(false);
    statusLabel->setString("loading ...");
    bestScoreLabel->setString(ownScoreText(mode));
    showTabs(mode);
    HighScoreSystem::system()->getHighScore(mode);
}

void HighScore::showTabs(int mode) {
    // The shown tab is its "selected" picture; the others are buttons.
    const bool daily = mode == kDailyTab;
    // Any mode that is neither daily nor normal is shown as endless, so an unexpected value still
    // leaves one tab selected.
    const bool endless = !daily && mode != kNormalMode;
    const bool normal = mode == kNormalMode;
    endlessSelected->setVisible(endless);
    endlessTab->setVisible(!endless);
    normalSelected->setVisible(normal);
    normalTab->setVisible(!normal);
    dailySelected->setVisible(daily);
    dailyTab->setVisible(!daily);
}

// The limit is in bytes, not letters, so a name with accented letters is cut after fewer letters
// than a plain one.
std::string HighScore::shownName(const std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    size_t cut = maxBytes;
    // Back off over continuation bytes so the cut never splits a letter.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

void HighScore::onReceiveData(int status, int mode, ScoreData** rows, int count) {
    // The board hears replies for every mode but draws only the one on show. The other list
    // requested after a login, for example, ends here.
    if (mode != currentMode || !background) return;
    if (status <= 0) {
        statusLabel->setString(kNoConnection);
        if (engine::MenuItem* retry = retryButton.get()) retry->setVisible(true);
        return;
    }
    if (engine::MenuItem* retry = retryButton.get()) retry->setVisible(false);
    const float W = background->getContentSize().width;
    // The content is exactly as tall as its rows, which makes the positions and the scroll offset
    // below simple to work out.
    const float L = kRowHeight * static_cast<float>(count);
    auto content = engine::Layer::create();
    content->setContentSize({W, L});
    for (int i = 0; i < count; ++i) {
        // y grows upwards, so the first row is placed from the top down. With rows 30 high and
        // three of them, L is 90 and the centres are 75, 45 and 15.
        const float y = L - kRowHeight * static_cast<float>(i) - kRowHeight / 2;
        auto rank = whiteLabel(std::to_string(rows[i]->rank));
        rank->setTag(1);
        rank->setAnchorPoint({0.5f, 0.5f});
        rank->setPosition(45, y);
        content->addChild(rank);
        // The label gets a shortened copy of the name; the row itself is left unchanged.
        auto name = whiteLabel(shownName(rows[i]->name));
        name->setTag(2);
        name->setAnchorPoint({0.5f, 0.5f});
        name->setPosition(180, y);
        content->addChild(name);
        auto score = whiteLabel(std::to_string(rows[i]->score));
        score->setTag(3);
        // Anchored on the right edge, so scores of different lengths end at the same x; ranks and
        // names are centred on theirs.
        score->setAnchorPoint({1, 0.5f});
        score->setPosition(W - 40, y);
        content->addChild(score);
    }
    auto view = engine::ui::ScrollView::create({W, kListHeight}, content.get());
    view->setPosition(0, 45);
    view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    // The offset places the content's bottom edge so that its top meets the top of the view. With
    // a view 200 high, 500 of content gives -300, and a short list of 90 gives 110, so its rows
    // still start at the top.
    view->setContentOffset({0, kListHeight - L});
    // The new list is complete before the old one goes. Emptying the holder first keeps a repeated
    // reply from stacking a second list over the first.
    listHolder->removeAllChildren();
    listHolder->addChild(view, 100);
    statusLabel->setString(" ");
}

void HighScore::onLoginMessage(int code, const char*, const char*) {
    // A failed or cancelled login leaves the button in place, so the player can try again.
    if (code <= 0) return;
    if (engine::MenuItem* button = loginButton.get()) {
        button->setEnabled(false);
        button->setVisible(false);
    }
    // Once the links are answered: the scores under the new name, and the lists that now show it. A
    // board closed by then asks for nothing.
    engine::WeakRef<HighScore> self(this);
    AccountSystem::system()->whenSettled([self] {
        HighScore* board = self.get();
        // A board can outlive onExit while something still holds it, so listening_ is checked as
        // well as the pointer. The login is checked again because it may have ended while the
        // links were being settled.
        if (!board || !board->listening_ || !AccountSystem::system()->isLogin()) return;
        HighScoreSystem* scores = HighScoreSystem::system();
        scores->pushHighscore(kNormalMode);
        scores->pushHighscore(kEndlessMode);
        // The list not on show is asked for first and the visible one last. With the normal tab
        // open that means endless, then normal; with either other tab open, normal goes first.
        scores->getHighScore(board->currentMode == kNormalMode ? kEndlessMode : kNormalMode);
        scores->getHighScore(board->currentMode);
    });
}

// Gives the manager and the desktop host a way to open the board through callbacks. It has to run
// before either of them is asked to show one.
void HighScore::registerBoard() {
    GlobalManager::getInstance()->registerHighScoreBoard([](engine::MenuItem::Callback close) {
        auto board = HighScore::create();
        // The board is initialised with the caller's close action before it is handed over, so the
        // receiver only has to add it to a scene.
        board->initHighScore(std::move(close));
        return engine::RefPtr<engine::Node>(board);
    });
    // The desktop has no game-services app: its leaderboards are the game's own online board.
    DesktopHost::setLeaderboardOpener([] { HighScore::showOverRunningScene(); });
}

// Home-type scenes open the board through their own popup handling; in any other scene a dark
// popup is built here. Without a running scene nothing happens.
void HighScore::showOverRunningScene() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return;
    if (auto* home = dynamic_cast<BaseHomeScene*>(scene)) {
        if (home->getOpenPopup()) return;  // a popup (this board among them) already covers the scene
        // The qualified name calls the base class's handler directly, even if the running scene
        // overrides it.
        home->BaseHomeScene::highScoreButtonHandler(nullptr);
        return;
    }
    // The popup's name is the guard against opening a second board over the first, so it must
    // match the name set below.
    if (scene->getChildByName("high-score-popup")) return;
    auto popup = PopupTopLayer::create({0, 0, 0, 180});
    popup->setName("high-score-popup");
    popup->setPosition(0, 0);
    // The popup owns the board, and the board's close button holds this callback. A strong
    // reference here would close that circle and neither would be freed.
    engine::WeakRef<PopupTopLayer> weak(popup.get());
    auto board = HighScore::create();
    board->initHighScore([weak](engine::Ref*) {
        if (PopupTopLayer* p = weak.get()) p->removeFromParentAndCleanup(true);
    });
    board->setPosition(0, 0);
    popup->addChild(board);
    scene->addChild(popup, 5);
}

}  // namespace nubo
