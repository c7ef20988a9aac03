/*
 * Draws the video card, the login form and the message card without a window, saves each as a PNG
 * and checks colours at chosen points. The fixture lays a green scene with two rows of tiles
 * underneath; a test then presents a card, moves time or input on, calls render() and probes.
 * Points on a card are worked out in a node's own coordinates and turned into world ones, so the
 * checks follow the node wherever the card places it. Colours are judged by hue ranges, except the
 * dimmed scene, whose value can be calculated.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CardTestSupport.h"
#include "engine/DrawNode.h"
#include "engine/LayerColor.h"
#include "engine/MessageBox.h"
#include "host/CardStyle.h"
#include "host/LoginForm.h"
#include "host/LoginFormPresenter.h"
#include "host/MessageCard.h"
#include "host/VideoCard.h"
#include "host/VideoCardPresenter.h"
#include "support/RenderFixture.h"

namespace nubo {
namespace {

using engine::Color4B;

// Opaque, because the tests work out its value under the dimmer and compare it at (10, 10), a
// corner no tile covers: the tiles start at (80, 60).
constexpr Color4B kSceneColor{90, 160, 110, 255};

// The cards drawn by the headless renderer over a plain scene, saved as PNG screenshots.
class HostCardsScreenshotTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        hosttest::useGameResources();
        auto scene = runNewScene();
        scene->addChild(engine::LayerColor::create(kSceneColor));
        auto tiles = engine::DrawNode::create();
        for (int i = 0; i < 8; ++i) {
            // Eight tiles, 100 wide with gaps of 30: the first spans x 80 to 180, the last 990 to
            // 1090.
            const float x = 80.0f + i * 130.0f;
            tiles->drawSolidRect({x, 60}, {x + 100, 160}, Color4B{240, 220, 150, 255});
            tiles->drawSolidRect({x, 480}, {x + 100, 580}, Color4B{150, 200, 240, 255});
        }
        scene->addChild(tiles);
        step();
    }

    // The colour of `over` under the dimmer.
    static Color4B dimmed(const Color4B& over) {
        // Mixing with black keeps (255 - alpha) / 255 of a channel, rounded down. With an alpha of
        // 51, for example, 90 becomes 90 * 204 / 255 = 72. The product is an int, so it does not
        // overflow uint8_t before the division.
        auto mix = [](uint8_t c) { return static_cast<uint8_t>(c * (255 - CardStyle::DIM.a) / 255); };
        return {mix(over.r), mix(over.g), mix(over.b), 255};
    }

    // The tolerance of 4 leaves room for a renderer that rounds differently from dimmed().
    void expectNear(const engine::Vec2& at, const Color4B& want) {
        Color4B got = probe(at.x, at.y);
        EXPECT_TRUE(testsupport::colorNear(got, want, 4))
            << "at (" << at.x << ", " << at.y << "): " << testsupport::describe(got) << " instead of "
            << testsupport::describe(want);
    }

    // A point of a card's panel, in the panel's own points (origin bottom left), on screen.
    static engine::Vec2 onPanel(const engine::Node* card, float x, float y) {
        // The panel's own transform does the conversion, so callers give points of the 520 by 400
        // panel wherever it stands. The card must have a child of that name, as the result is used
        // at once.
        return card->getChildByName("panel")->convertToWorldSpace({x, y});
    }
    // What the game's popups are drawn in, told by hue.
    static bool panelBlue(const Color4B& c) { return c.b > c.r + 80 && c.g > 90; }
    static bool ribbonOrange(const Color4B& c) { return c.r > 200 && c.g > 90 && c.g < 210 && c.b < 110; }
    // The sums are made in int, so a channel near 255 cannot wrap round: with red at 230 no green
    // passes, since it would have to exceed 270.
    static bool buttonGreen(const Color4B& c) { return c.g > c.r + 40 && c.g > c.b + 40; }
    static bool barGold(const Color4B& c) { return c.r > 200 && c.g > 140 && c.b < 120; }
    // Green below 80 keeps this apart from panelBlue, which needs more than 90, and red below 60
    // keeps it apart from barGold, which needs more than 200.
    static bool troughNavy(const Color4B& c) { return c.b > 90 && c.r < 60 && c.g < 80; }

    void expectLooks(const engine::Vec2& at, bool (*is)(const Color4B&), const char* what) {
        const Color4B got = probe(at.x, at.y);
        EXPECT_TRUE(is(got)) << what << " at (" << at.x << ", " << at.y << "): " << testsupport::describe(got);
    }
    // The game's popup frame: its panel (blue inside), the orange title ribbon, the pink close button.
    void expectGamePanel(const engine::Node* card) {
        const engine::Node* panel = card->getChildByName("panel");
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on with
        // its own checks.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getContentSize(), engine::Size(520, 400)) << "the pause popup's panel";
        expectLooks(onPanel(card, 40, 300), panelBlue, "the panel's inside");
        const engine::Node* title = panel->getChildByName("title");
        ASSERT_NE(title, nullptr);
        // Positions count from the panel's bottom, so 70 below the top of a 400 high panel is y
        // 330.
        EXPECT_FLOAT_EQ(title->getPositionY(), 400 - 70);
        expectLooks(title->convertToWorldSpace({30, title->getContentSize().height / 2 + 5}), ribbonOrange,
                    "the title ribbon");
    }
};

TEST_F(HostCardsScreenshotTest, VideoCard) {
    VideoCardPresenter presenter;
    ASSERT_TRUE(presenter.present());
    advance(1.5);
    VideoCard* card = presenter.shownCard();
    ASSERT_NE(card, nullptr);
    render();
    const std::string path = saveShot("host-video-card");
    // file_size() throws when the file is missing, so a shot that was not saved fails the test
    // too, not just an empty one.
    EXPECT_TRUE(std::filesystem::file_size(path) > 0) << path;

    expectNear({10, 10}, dimmed(kSceneColor));
    expectGamePanel(card);
    // The level's time bar: filled for the 30 % already counted down, the trough's navy after.
    const engine::Sprite* fill = card->getBarFill();
    const engine::Size bar = fill->getContentSize();
    // The fill is stretched to show progress, so the full length is its unscaled width times the
    // scale of a full bar. At 1.5 of 5 seconds 30 % is gold: the point at 10 % lies inside the
    // fill and the one at 60 % well past it.
    const float full = bar.width * card->getFullBarScale();
    const engine::Vec2 left = fill->getParent()->convertToWorldSpace(fill->getPosition());
    expectLooks({left.x + full * 0.1f, left.y}, barGold, "the filled bar");
    expectLooks({left.x + full * 0.6f, left.y}, troughNavy, "the trough");
    // 3.5 seconds are left and the label rounds up, hence 4.
    EXPECT_EQ(card->getCountLabel()->getString(), "4");
}

TEST_F(HostCardsScreenshotTest, LoginForm) {
    LoginFormPresenter presenter;
    presenter.present();
    LoginForm* form = presenter.shownForm();
    ASSERT_NE(form, nullptr);
    auto& events = director.getEventDispatcher();
    // This text goes to the user name without a tap, as that field has the focus when the form
    // opens.
    events.textInput("Lan Anh");
    events.tap(hosttest::centreOf(form->getPasswordField()));
    events.textInput("s3cret");
    step();
    render();
    const std::string path = saveShot("host-login-form");
    EXPECT_TRUE(std::filesystem::file_size(path) > 0) << path;

    expectNear({10, 10}, dimmed(kSceneColor));
    expectGamePanel(form);
    const engine::Node* ok = form->getOkButton();
    expectLooks(ok->convertToWorldSpace({30, ok->getContentSize().height / 2 + 3}), buttonGreen, "OK");
    // The typed name is dark on its white box, where the form's text is.
    const engine::Vec2 name = hosttest::centreOf(form->getUsernameField());
    // Walks the left half of the field in 120 steps of one point and counts the dark ones. White
    // fails both limits, so more than five hits means letters were drawn, without tying the test
    // to one glyph's place.
    int dark = 0;
    for (float x = name.x - 120; x < name.x; x += 1) dark += probe(x, name.y).b < 160 && probe(x, name.y).r < 100;
    EXPECT_GT(dark, 5);
}

TEST_F(HostCardsScreenshotTest, TheRewardMessageComesAfterTheCountdownNotOverIt) {
    // Sends the engine's message boxes to MessageCard, so the reward message comes up as a card
    // that can be looked for.
    engine::MessageBox::setPresenter(&MessageCard::present);
    VideoCardPresenter presenter;
    ASSERT_TRUE(presenter.present());
    advance(4.9);
    ASSERT_NE(hosttest::shownOnTop<VideoCard>(), nullptr);
    EXPECT_EQ(hosttest::shownOnTop<MessageCard>(), nullptr) << "no message during the countdown";
    // Taken while the video card still exists. It is a plain world point, so the same spot can be
    // probed once the card is gone.
    const engine::Vec2 troughLeft = onPanel(hosttest::shownOnTop<VideoCard>(), 70, 112);
    render();
    expectLooks(troughLeft, barGold, "the countdown's bar, nearly full");

    // 4.9 + 0.2 = 5.1 seconds passes the end of the five second countdown, where the card goes and
    // the message comes.
    advance(0.2);
    MessageCard* message = hosttest::shownOnTop<MessageCard>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(hosttest::shownOnTop<VideoCard>(), nullptr);
    EXPECT_EQ(message->getTextLabel()->getString(), "Reward 1 gems for watch video ads");
    step();
    render();
    saveShot("host-reward-message");
    expectGamePanel(message);
    // Where the countdown's bar was, the message's own panel: nothing of the video card is left.
    expectLooks(troughLeft, panelBlue, "the message's panel");
    const engine::Node* ok = message->getOkButton();
    expectLooks(ok->convertToWorldSpace({30, ok->getContentSize().height / 2 + 3}), buttonGreen, "OK");

    director.getEventDispatcher().tap(hosttest::centreOf(ok));
    step();
    EXPECT_EQ(hosttest::shownOnTop<MessageCard>(), nullptr);
    // The presenter is shared by the whole program, so it is taken off for later tests.
    engine::MessageBox::setPresenter(nullptr);
}

}  // namespace
}  // namespace nubo
