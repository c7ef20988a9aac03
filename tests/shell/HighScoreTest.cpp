// The online high score board against a gateway stub on 127.0.0.1: rows, tabs, late replies, the login
// button, the desktop's leaderboards opening it, and headless screenshots.
#include "shell/HighScore.h"
#include "shell/ui/ToastSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/HttpClient.h"
#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "engine/UIScrollView.h"
#include "host/ButtonPlatformSupport.h"
#include "host/DesktopHost.h"
#include "host/LoginFormPresenter.h"
#include "online/AccountSystem.h"
#include "online/GatewayApi.h"
#include "online/HighScoreSystem.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/GlobalManager.h"
#include "store/DataEncrypt.h"
#include "store/UserData.h"
#include "support/GatewayStub.h"
#include "support/RenderFixture.h"
#include "support/ShellFixture.h"

namespace {

using nubo::HighScore;

// A home scene with nothing but a background, enough for the score button's handler and the popup
// it opens.
class BoardScene : public nubo::BaseHomeScene {
public:
    static engine::RefPtr<BoardScene> create() {
        engine::RefPtr<BoardScene> scene(new BoardScene());
        scene->initBackground("menu-background.png");
        return scene;
    }
};

// Builds the JSON reply of the list call: an array whose scores drop by 700 a row, written as
// strings. rows(3) gives player1 with 9000, player2 with 8300 and player3 with 7600; rows(0) gives
// "[]". From the 14th row on the score is negative (9000 - 700 * 13 = -100). The name goes in
// unescaped, so it must hold no quote or backslash.
std::string rows(int count, const std::string& name = "player") {
    std::string out = "[";
    for (int i = 0; i < count; ++i)
        out += std::string(i ? "," : "") + R"({"hs_score": ")" + std::to_string(9000 - 700 * i) + R"(", "hs_username": ")" +
               name + std::to_string(i + 1) + R"("})";
    return out + "]";
}

// Gives each test its own gateway stub with working default answers and a running scene, but no
// open board. A test changes the answers or the saved scores first and then calls open(), because
// opening the board is what sends the requests.
class HighScoreTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        loadAtlases();
        // The base is set before a scene runs or a board opens, so that the requests go to the
        // stub. If it is refused, the fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(nubo::GameSettings::setGatewayBase(gateway.base()));
        // The name and token of this account come back in the tests' checks: pushes must carry
        // "guest42" and "t" until a login replaces them with the token of the next answer.
        gateway.answer("SUser.getrandom", R"({"status": 1, "user_name": "guest42", "user_token": "t"})");
        gateway.answer("SUser.synch", R"({"status": 1, "user_token": "named-tok"})");
        gateway.answer("SHighScore.set", "");
        gateway.answer("SHighScore.get", rows(3));
        HighScore::registerBoard();
        scene = BoardScene::create();
        director.runWithScene(scene);
        step();
    }
    // Drains the requests while the stub and the scene still exist; both are members, destroyed
    // after TearDown. A failed wait leaves settle() alone, so the base TearDown still runs.
    void TearDown() override {
        settle();
        ShellFixture::TearDown();
    }

    // Steps frames until the shared client has no request pending. One call covers a whole chain,
    // such as account, then pushes, then list. On a timeout the ASSERT returns from this helper
    // and not from the test, which goes on with the failure recorded.
    void settle() { ASSERT_TRUE(stepUntil([] { return engine::HttpClient::getInstance().pendingCount() == 0; })); }

    // Opens the board the way the scene's button does and runs one frame. It does not wait for
    // replies, so a test can look at the loading state first and call settle() afterwards. The
    // result is null when no board came up.
    HighScore* open() {
        scene->highScoreButtonHandler(nullptr);
        step();
        return board();
    }
    // The board is the first child of the open popup. Gives null when no popup is open, when it is
    // empty, or when its first child is something else.
    HighScore* board() const {
        auto* popup = scene->getOpenPopup();
        return popup && !popup->getChildren().empty() ? dynamic_cast<HighScore*>(popup->getChildren().at(0).get()) : nullptr;
    }
    // The scroll view is the holder's first child, and the holder is empty until a list has
    // arrived, so null here means no list is shown.
    engine::ui::ScrollView* list(HighScore* b) const {
        auto* holder = b->getListHolder();
        return holder->getChildren().empty() ? nullptr : dynamic_cast<engine::ui::ScrollView*>(holder->getChildren().at(0).get());
    }
    // Text of one cell: row counts from 0, tag is the column (1 place, 2 name, 3 score). The
    // children lie in one flat sequence, so the row is found by counting those with the tag:
    // cell(b, 1, 2) passes over the first name and returns the second. A row that is not there
    // gives "(none)". A list must be loaded, as list(b) is used unchecked, and children with these
    // tags must be labels.
    std::string cell(HighScore* b, int row, int tag) const {
        auto* content = list(b)->getContainer();
        int seen = 0;
        for (const auto& child : content->getChildren()) {
            if (child->getTag() != tag) continue;
            if (seen++ == row) return static_cast<engine::Label*>(child.get())->getString();
        }
        return "(none)";
    }

    testsupport::GatewayStub gateway;
    engine::RefPtr<BoardScene> scene;
};

}  // namespace

// Checks the order the board's requests depend on: the account comes first because the pushes
// carry its name and token, and the list comes last so that it can already include the pushed
// scores.
TEST_F(HighScoreTest, OnAFirstRunOneAccountIsMadeThenBothBestsArePushedUnderItThenTheListLoads) {
    UserData::setHighScore(640, 0);
    HighScore* b = open();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(scene->getOpenPopup()->getLocalZOrder(), 5);
    EXPECT_EQ(b->getCurrentMode(), 1);  // nothing played yet: the endless tab
    // Read before settle(), as the replies replace this text.
    EXPECT_EQ(b->getStatusLabel()->getString(), "loading ...");
    settle();
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);  // one for both pushes
    auto pushes = gateway.requestsTo("SHighScore.set");
    // Two pushes, although the test saved a score for mode 0 alone: both modes are sent.
    ASSERT_EQ(pushes.size(), 2u);
    for (auto& push : pushes) {
        EXPECT_EQ(push["username"], "guest42");
        EXPECT_EQ(push["user_token"], "t");
    }
    auto queries = gateway.rawQueries();
    // One account, two pushes and one list. The count also makes back() below valid.
    ASSERT_EQ(queries.size(), 4u);
    EXPECT_NE(queries.back().find("api=SHighScore.get&gameID=NuboNewEndless"), std::string::npos)
        << "the list is read after the pushes: " << queries.back();
    // A loaded list leaves a single space in the label, not an empty string.
    EXPECT_EQ(b->getStatusLabel()->getString(), " ");
    EXPECT_EQ(nubo::AccountSystem::system()->getAccount(), "guest42");
}

TEST_F(HighScoreTest, ItOpensOnTheTabOfTheModePlayedLast) {
    UserData::setHighScore(640, 0);
    UserData::setHighScore(90, 1);
    // This answer is tied to one game ID and the default one still serves the others, so finding
    // "normal1" below proves which list was asked for.
    gateway.answer("SHighScore.get", "NuboNewNormal", rows(2, "normal"));
    nubo::GlobalManager::setLastPlayMode(0);
    HighScore* b = open();
    EXPECT_EQ(b->getCurrentMode(), 0);
    // The chosen tab's button is the hidden one; the buttons of the other tabs stay visible.
    EXPECT_FALSE(b->getNormalTab()->isVisible());
    EXPECT_TRUE(b->getEndlessTab()->isVisible());
    EXPECT_EQ(b->getBestScoreLabel()->getString(), "640");
    settle();
    auto asks = gateway.requestsTo("SHighScore.get");
    // Opening reads the list of the shown tab and not those of the others.
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0]["gameID"], "NuboNewNormal");
    EXPECT_EQ(cell(b, 0, 2), "normal1");
    tapNode(b->getCloseButton());
    nubo::GlobalManager::setLastPlayMode(1);
    // The mode is read again at each opening, so a board opened later follows the new value.
    EXPECT_EQ(open()->getCurrentMode(), 1);
}

TEST_F(HighScoreTest, ThreeRowsFillTheListFromItsTop) {
    UserData::setHighScore(5120, 1);
    HighScore* b = open();
    settle();
    auto* view = list(b);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLocalZOrder(), 100);
    EXPECT_EQ(view->getPosition(), engine::Vec2(0, 45));
    EXPECT_EQ(view->getViewSize().height, HighScore::kListHeight);
    // The content is shorter than the view, so it is lifted by the difference; at offset 0 the
    // rows would sit at the bottom of the box.
    EXPECT_EQ(view->getContentOffset(), engine::Vec2(0, 50));  // 125 - L with L = 75
    const float W = b->getBackground()->getContentSize().width;
    // Row centres inside the content, 25 apart, counted down from its top at 75: 75 - 12.5 = 62.5
    // for the first. With the offset of 50 that row is centred at 112.5, half a row below the
    // view's top at 125.
    const float ys[] = {62.5f, 37.5f, 12.5f};
    int row = 0;
    for (const auto& child : view->getContainer()->getChildren()) {
        // Three cells are added for each row, one row after another, so child 4 belongs to row 1
        // and must lie at 37.5.
        const int r = row / 3;
        EXPECT_FLOAT_EQ(child->getPositionY(), ys[r]);
        const float x = child->getTag() == 1 ? 45 : child->getTag() == 2 ? 180 : W - 40;
        EXPECT_FLOAT_EQ(child->getPositionX(), x);
        ++row;
    }
    // Three rows of three cells; it also fails if the loop above had nothing to check.
    EXPECT_EQ(row, 9);
    EXPECT_EQ(cell(b, 0, 1), "1");
    EXPECT_EQ(cell(b, 1, 2), "player2");
    EXPECT_EQ(cell(b, 2, 3), "7600");
    EXPECT_EQ(b->getBestScoreLabel()->getString(), "5120");
    advance(0.5);
    shot("high-score-rows");
}

// Compares the buttons' boxes with the list box as it is drawn, measured from rendered pixels, so
// the check follows the board's picture without a copied coordinate.
TEST_F(HighScoreTest, TheLoginAndWatchButtonsStayOutOfTheListBox) {
    HighScore* b = open();
    settle();
    advance(0.5);
    engine::MenuItem* login = b->getLoginButton();
    engine::MenuItem* watch = b->getWatchButton();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(watch, nullptr);
    // The list box as the board's picture draws it: from the middle of the board, down its blue until
    // it ends, in two columns (over the login button's place and over the footer).
    login->setVisible(false);
    // With the buttons showing, the scan down the blue could stop at a button's own top edge, and
    // the check below would then pass for a button that reaches into the list.
    watch->setVisible(false);
    render();
    const engine::Rect board = b->getBackground()->getBoundingBox();
    // Blue means the blue channel exceeds the red by more than 60. The channels widen to int
    // before the subtraction, so a redder pixel gives a negative number and does not wrap.
    auto listBlue = [](const engine::Color4B& c) { return c.b - c.r > 60; };
    // Starts at half the board's height, which must already be blue, and goes down one unit at a
    // time while the next pixel is still blue. The board's lower edge ends the walk if the colour
    // never changes.
    auto listBottom = [&](float x) {
        float y = board.minY() + board.size.height / 2;
        EXPECT_TRUE(listBlue(probe(x, y))) << testsupport::describe(probe(x, y));
        while (y > board.minY() && listBlue(probe(x, y - 1))) --y;
        return y;
    };
    // The lower of the two columns is the stricter bound, since each button must end below it.
    const float bottom = std::min(listBottom(board.minX() + 60), listBottom(board.maxX() - 36));
    // Catches a walk that ran on to the board's lower edge, where the result would no longer mark
    // the end of the list.
    EXPECT_GT(bottom, board.minY() + 20);
    login->setVisible(true);
    watch->setVisible(true);
    for (engine::MenuItem* button : {login, watch}) {
        // The buttons' menu lies at the board picture's origin, unscaled.
        const engine::Rect local = button->getBoundingBox();
        const engine::Vec2 at = b->getBackground()->convertToWorldSpace(local.origin);
        const engine::Rect box(at.x, at.y, local.size.width, local.size.height);
        EXPECT_LE(box.maxY(), bottom) << button->getName() << " reaches into the list box";
        // Staying below the list is not enough: a button must not hang out under the board either.
        EXPECT_GE(box.minY(), board.minY());
    }
    shot("high-score-buttons");
}

// The name sent has 30 bytes, and the 20 that are kept end at "t". The second check calls
// shownName() directly with 19 letters and a two-byte letter: a cut at 20 would fall inside it, so
// the whole letter is dropped and 19 bytes remain.
TEST_F(HighScoreTest, ALongNameShowsItsFirstTwentyBytes) {
    gateway.answer("SHighScore.get", R"([{"hs_score": "1", "hs_username": "abcdefghijklmnopqrstuvwxyzABCD"}])");
    HighScore* b = open();
    settle();
    EXPECT_EQ(cell(b, 0, 2), "abcdefghijklmnopqrst");
    // A cut never splits a letter: the 20th byte would be the first half of a two-byte letter.
    EXPECT_EQ(HighScore::shownName(std::string(19, 'a') + "\xC3\xA9z"), std::string(19, 'a'));
}

TEST_F(HighScoreTest, TabsSwitchAndALateReplyForTheOtherTabIsIgnored) {
    UserData::setHighScore(300, 0);
    gateway.answer("SHighScore.get", "NuboNewEndless", rows(4, "endless"));
    // The two lists differ in length as well as in name, so a cell count alone can tell which of
    // them is shown.
    gateway.answer("SHighScore.get", "NuboNewNormal", rows(2, "normal"));
    HighScore* b = open();  // the endless list is asked for...
    // No settle() between opening and this click: the point is to change tabs while the first list
    // may still be on its way.
    b->typeNormalClicked(nullptr);  // ...and the normal tab chosen before it came
    EXPECT_EQ(b->getCurrentMode(), 0);
    EXPECT_FALSE(b->getNormalTab()->isVisible());
    EXPECT_TRUE(b->getEndlessTab()->isVisible());
    EXPECT_EQ(b->getBestScoreLabel()->getString(), "300");
    settle();
    auto asks = gateway.requestsTo("SHighScore.get");
    ASSERT_EQ(asks.size(), 2u);  // sent in one frame: they may arrive in either order
    EXPECT_NE(asks[0]["gameID"], asks[1]["gameID"]);
    // Two rows of three cells. The endless list would give 12, and both lists together 18.
    EXPECT_EQ(list(b)->getContainer()->getChildrenCount(), 6u);  // one list, the normal one
    EXPECT_EQ(cell(b, 0, 2), "normal1");
    EXPECT_EQ(b->getListHolder()->getChildrenCount(), 1u);

    // Going back empties the holder at once and shows the loading text; the endless reply that
    // came earlier was not kept for this moment.
    b->typeEndlessClicked(nullptr);
    EXPECT_EQ(b->getCurrentMode(), 1);
    EXPECT_EQ(b->getListHolder()->getChildrenCount(), 0u);
    EXPECT_EQ(b->getStatusLabel()->getString(), "loading ...");
}

TEST_F(HighScoreTest, WithoutAnAnswerItSaysNoConnectionAndItsRetryLoadsTheList) {
    // The gateway is away: no account and no list.
    gateway.answer("SUser.getrandom", testsupport::TestHttpServer::Response{503, "busy"});
    gateway.answer("SHighScore.get", testsupport::TestHttpServer::Response{503, "busy"});
    HighScore* b = open();
    // The retry button stays hidden while the requests are still out and appears once they have
    // failed.
    EXPECT_FALSE(b->getRetryButton()->isVisible());
    settle();
    EXPECT_EQ(b->getStatusLabel()->getString(), HighScore::kNoConnection);
    EXPECT_TRUE(b->getRetryButton()->isVisible());
    EXPECT_EQ(b->getListHolder()->getChildrenCount(), 0u);
    advance(0.5);
    shot("high-score-no-connection");

    // It is back: the retry makes the account, pushes under it and shows the list.
    gateway.answer("SUser.getrandom", R"({"status": 1, "user_name": "guest42", "user_token": "t"})");
    gateway.answer("SHighScore.get", rows(3));
    tapNode(b->getRetryButton());
    // Checked before settle(): the tap itself must hide the button and bring back the loading
    // text.
    EXPECT_FALSE(b->getRetryButton()->isVisible());
    EXPECT_EQ(b->getStatusLabel()->getString(), "loading ...");
    settle();
    // The stub counts over the whole test, so two in all means that the failed first attempt,
    // which got no account, pushed nothing.
    EXPECT_EQ(gateway.requestsTo("SHighScore.set").size(), 2u);
    EXPECT_EQ(b->getStatusLabel()->getString(), " ");
    EXPECT_EQ(cell(b, 0, 2), "player1");
    EXPECT_FALSE(b->getRetryButton()->isVisible());
}

// Covers two ways of losing the board while requests are out: its popup is closed, and a board
// held by the test is taken out of the scene.
TEST_F(HighScoreTest, RepliesAfterTheBoardClosedReachNobodyAndChangeNothing) {
    HighScore* b = open();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nubo::HighScoreSystem::system()->listenerCount(), 1u);
    tapNode(b->getCloseButton());
    EXPECT_EQ(scene->getOpenPopup(), nullptr);
    EXPECT_TRUE(scene->isClickable());
    // Closing takes the board off the listeners, which is why the replies drained below find no
    // one to call.
    EXPECT_EQ(nubo::HighScoreSystem::system()->listenerCount(), 0u);
    settle();  // the account, pushes and list come back to no board, without harm
    // A login answered after its board closed asks for no list.
    engine::RefPtr<HighScore> loose = HighScore::create();
    // This board is placed in the scene directly, without a popup. The RefPtr keeps it alive after
    // its removal, so a missing list request below is due to the removal and not to the object
    // being gone.
    loose->initHighScore([](engine::Ref*) {});
    scene->addChild(loose);
    settle();
    // The starting count, taken when the board's own first list has already been asked for.
    const size_t lists = gateway.requestsTo("SHighScore.get").size();
    nubo::AccountSystem::system()->onLoginMessage(1, "ann", "pw");
    // Removed after the login was sent and before settle() lets its answer in.
    loose->removeFromParentAndCleanup(true);
    settle();
    // The answer itself still counts: the account is logged in, though no board is left to ask for
    // a new list.
    EXPECT_TRUE(nubo::AccountSystem::system()->isLogin());
    EXPECT_EQ(gateway.requestsTo("SHighScore.get").size(), lists);
}

TEST_F(HighScoreTest, TheDesktopsLeaderboardsOpenTheBoardAndItsLoginButtonLinksTheAccount) {
    auto desktop = std::make_shared<nubo::DesktopHost>([](const std::vector<std::string>&) { return false; });
    auto presenter = std::make_shared<nubo::LoginFormPresenter>();
    desktop->setLoginPresenter(presenter);
    nubo::HostBridge::setCurrent(desktop);

    nubo::ButtonPlatformSupport::showAllLeatherBoard();
    step();
    // Uses board() and not open(), because the popup must have come from the desktop's call and
    // not from the scene's button.
    HighScore* b = board();
    ASSERT_NE(b, nullptr);
    nubo::ButtonPlatformSupport::showAllLeatherBoard();  // a second ask opens no second board
    EXPECT_EQ(board(), b);
    // Lets the guest account arrive before the login, since the link request below must name it as
    // user_random and carry its token.
    settle();
    ASSERT_NE(b->getLoginButton(), nullptr);

    tapNode(b->getLoginButton());
    step();
    nubo::LoginForm* form = presenter->shownForm();
    ASSERT_NE(form, nullptr);
    form->getUsernameField()->setString("ann");
    // The space and the "&" would break the query if sent unescaped; the stub must get the
    // password back whole.
    form->getPasswordField()->setString("pa ss&word");
    form->submit();
    // Gives the submitted form a frame to act before settle(), which waits for pending requests
    // and would have nothing to wait for without one.
    step();
    settle();
    auto links = gateway.requestsTo("SUser.synch");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]["password"], "pa ss&word");
    EXPECT_EQ(links[0]["user_random"], "guest42");
    EXPECT_EQ(links[0]["user_token"], "t");
    EXPECT_TRUE(nubo::AccountSystem::system()->isLogin());
    EXPECT_FALSE(b->getLoginButton()->isVisible());
    EXPECT_FALSE(b->getLoginButton()->isEnabled());
    // The saved data is searched for the start of the typed password, which must not appear in it.
    EXPECT_EQ(DataEncrypt::share().printDocument().find("pa ss"), std::string::npos);
    // The confirmed login pushed both bests under the new name and read both lists again.
    auto pushes = gateway.requestsTo("SHighScore.set");
    ASSERT_EQ(pushes.size(), 4u);  // two under the random account, two under the name
    EXPECT_EQ(pushes[2]["username"], "ann");
    // "named-tok" comes from the login's answer, so pushes after the login must no longer use the
    // guest's token "t".
    EXPECT_EQ(pushes[3]["user_token"], "named-tok");
    auto lists = gateway.requestsTo("SHighScore.get");
    // One list from the opening and two after the login, one for each game ID, which the next
    // check confirms by their difference.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_NE(lists[1]["gameID"], lists[2]["gameID"]);

    // The next board has no login button, and its pushes go under the linked name.
    tapNode(b->getCloseButton());
    HighScore* next = open();
    // A board opened when already logged in has no such button at all, whereas the board that was
    // open during the login keeps its button, hidden and disabled.
    EXPECT_EQ(next->getLoginButton(), nullptr);
    settle();
    pushes = gateway.requestsTo("SHighScore.set");
    // The four from before plus two from this opening.
    ASSERT_EQ(pushes.size(), 6u);
    EXPECT_EQ(pushes.back()["username"], "ann");
}

TEST_F(HighScoreTest, ItsWatchButtonPlaysTheShownModesBestRunOrSaysNoneIsKept) {
    std::vector<int> asked;
    auto kept = engine::Scene::create();
    // Stands in for the scene that replays a run: it notes the mode asked for and returns a scene
    // for mode 1, nothing for mode 0. The null result is what must lead to the message.
    nubo::GlobalManager::getInstance()->registerScene(nubo::GlobalManager::SceneKind::BestRun, [&](int mode) {
        asked.push_back(mode);
        return mode == 1 ? kept : engine::RefPtr<engine::Scene>();
    });
    nubo::GlobalManager::setLastPlayMode(0);
    HighScore* b = open();
    ASSERT_NE(b->getWatchButton(), nullptr);
    tapNode(b->getWatchButton());
    ASSERT_NE(nubo::ToastSystem::system()->getToastLabel(), nullptr);
    EXPECT_EQ(nubo::ToastSystem::system()->getToastLabel()->getString(), nubo::GlobalManager::kNoRunKept);
    // Changes the tab by a tap, so the second press of the watch button must ask for the mode now
    // shown and not for the one played last.
    tapNode(b->getEndlessTab());
    tapNode(b->getWatchButton());
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    // The scene change may take several frames, so the test steps until the kept scene is the
    // running one.
    EXPECT_TRUE(stepUntil([&] { return director.getRunningScene() == kept.get(); }));
}

// Follows the daily tab from yesterday's saved attempt through loading, the list and a failed
// reload to a retry. Text is checked through the labels and the picture through pixels, as a label
// can hold the right text and still not be drawn.
TEST_F(HighScoreTest, TheDailyTabShowsTodaysDailyListBesideTheDaysCountedScore) {
    const int64_t today = nubo::GatewayApi::dayOf(engine::TimeSource::now());
    // The day number is part of the game ID, so each day has a list of its own. It is worked out
    // from the engine's clock, the same source the expected day below uses.
    const std::string todaysList = "NuboDaily-" + std::to_string(today);
    gateway.answer("SHighScore.get", todaysList, rows(3, "daily"));
    auto& store = engine::UserDefault::getInstance();
    // The saved score belongs to the day before, so the board must show "-" in its place until the
    // saved day equals today.
    store.setIntegerForKey(nubo::kDailyCountedDayKey, static_cast<int>(today - 1));
    store.setIntegerForKey(nubo::kDailyCountedScoreKey, 840);
    HighScore* b = open();
    settle();
    ASSERT_TRUE(b->getDailyTab()->isVisible());

    // White pixels of the first row's score (right-aligned at W - 40), where "loading ..." never reaches.
    engine::Sprite* bg = b->getBackground();
    const float W = bg->getContentSize().width;
    // Top edge of the list: the view sits at y 45 on the board and is kListHeight tall.
    const float top = 45 + HighScore::kListHeight;
    // Renders, then counts near-white pixels (each channel above 230) in a strip 52 units wide and
    // one row high at the list's top right. Zero before the list arrives and more than 20 after it
    // show that the white comes from the score.
    auto whiteInFirstScore = [&] {
        render();
        int white = 0;
        for (float x = W - 90; x < W - 38; x += 1) {
            for (float y = top - HighScore::kRowHeight; y < top; y += 1) {
                const engine::Vec2 at = bg->convertToWorldSpace({x, y});
                const engine::Color4B c = probe(at.x, at.y);
                white += c.r > 230 && c.g > 230 && c.b > 230;
            }
        }
        return white;
    };
    // Reads the pixel at the tab's place whether or not its button is visible, so the same spot
    // gives the colour of the tab before and after it is chosen.
    auto tabColour = [&] {
        render();
        const engine::Vec2 at = b->getDailyTab()->getParent()->convertToWorldSpace(b->getDailyTab()->getPosition());
        return probe(at.x, at.y - 12);  // below the word, inside the tab
    };
    // Taken while another tab is chosen; the comparison at the end needs this earlier colour.
    const engine::Color4B grey = tabColour();

    b->typeDailyClicked(nullptr);
    EXPECT_EQ(b->getCurrentMode(), HighScore::kDailyTab);
    EXPECT_FALSE(b->getDailyTab()->isVisible());
    EXPECT_TRUE(b->getNormalTab()->isVisible());
    EXPECT_TRUE(b->getEndlessTab()->isVisible());
    EXPECT_EQ(b->getStatusLabel()->getString(), "loading ...");
    EXPECT_EQ(b->getBestScoreLabel()->getString(), "-") << "yesterday's attempt is not today's";
    EXPECT_EQ(whiteInFirstScore(), 0);
    settle();
    EXPECT_EQ(gateway.requestsTo("SHighScore.get").back()["gameID"], todaysList);
    EXPECT_EQ(cell(b, 0, 2), "daily1");
    EXPECT_EQ(cell(b, 2, 3), "7600");
    EXPECT_EQ(b->getStatusLabel()->getString(), " ");
    advance(0.5);
    EXPECT_GT(whiteInFirstScore(), 20) << "the list shows in the board";
    const engine::Color4B orange = tabColour();
    // Orange has red well above blue, by more than 80; grey keeps the two within 40. The int casts
    // make a failure print numbers, since byte channels would be streamed as characters.
    EXPECT_GT(orange.r, orange.b + 80) << int(orange.r) << "," << int(orange.g) << "," << int(orange.b);
    EXPECT_LT(std::abs(int(grey.r) - int(grey.b)), 40) << int(grey.r) << "," << int(grey.g) << "," << int(grey.b);
    shot("high-score-daily");

    // Today's counted attempt shows beside the list; without an answer the tab offers a retry.
    store.setIntegerForKey(nubo::kDailyCountedDayKey, static_cast<int>(today));
    gateway.answer("SHighScore.get", todaysList, testsupport::TestHttpServer::Response{503, "busy"});
    // Leaving the tab and coming back makes it read the saved day again and ask for its list anew,
    // which now gets the 503.
    b->typeNormalClicked(nullptr);
    b->typeDailyClicked(nullptr);
    EXPECT_EQ(b->getBestScoreLabel()->getString(), "840");
    settle();
    EXPECT_EQ(b->getStatusLabel()->getString(), HighScore::kNoConnection);
    ASSERT_TRUE(b->getRetryButton()->isVisible());
    gateway.answer("SHighScore.get", todaysList, rows(1, "back"));
    tapNode(b->getRetryButton());
    settle();
    // The retry reloads the shown tab and does not fall back to the tab the board opened on.
    EXPECT_EQ(b->getCurrentMode(), HighScore::kDailyTab);
    EXPECT_EQ(cell(b, 0, 2), "back1");
}
