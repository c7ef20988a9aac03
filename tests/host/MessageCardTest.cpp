// The game's message box card over a plain scene: it holds the touches and the keys until OK, and the
// messages of the engine's message box reach it once the game has set it as the presenter.
#include "host/MessageCard.h"

#include <gtest/gtest.h>

#include <vector>

#include "CardTestSupport.h"
#include "engine/MessageBox.h"
#include "support/EngineFixture.h"

namespace nubo {
namespace {

// The tests start with MessageCard as the engine's presenter, over a scene that counts the touches
// reaching it.
class MessageCardTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hosttest::useGameResources();
        hosttest::countTouches(runNewScene(), sceneTouches);
        engine::MessageBox::setPresenter(&MessageCard::present);
    }
    void TearDown() override {
        // The presenter outlives the test, so it is cleared while the engine is still up.
        engine::MessageBox::setPresenter(nullptr);
        EngineFixture::TearDown();
        engine::FileUtils::getInstance().reset();
    }
    static MessageCard* card() { return hosttest::shownOnTop<MessageCard>(); }
    // Sends press and release together, so no key stays down from one step of a test to the next.
    void press(engine::KeyCode key) {
        director.getEventDispatcher().keyPressed(key);
        director.getEventDispatcher().keyReleased(key);
    }

    int sceneTouches = 0;
};

TEST_F(MessageCardTest, ItHoldsTouchesAndKeysUntilOkAndEnterOrBackPressOk) {
    std::vector<engine::KeyCode> heard;
    auto game = engine::EventListenerKeyboard::create();
    game->onKeyPressed = [&](engine::KeyCode k) { heard.push_back(k); };
    // A priority of -1 puts this listener ahead of the scene's, so an empty `heard` means the card
    // held the key back even from there.
    director.getEventDispatcher().addEventListenerWithFixedPriority(game, -1);

    for (engine::KeyCode closing : {engine::KeyCode::Enter, engine::KeyCode::Back, engine::KeyCode::Space}) {
        // show() takes the text before the title, the reverse of what a presenter receives.
        engine::MessageBox::show("Your progress was saved again.", "Saved progress");
        step();
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(card()->getTextLabel()->getString(), "Your progress was saved again.");
        director.getEventDispatcher().tap({20, 20});
        press(engine::KeyCode::M);
        EXPECT_EQ(sceneTouches, 0);
        EXPECT_TRUE(heard.empty()) << "a key reached the game under the message";
        press(closing);
        step();
        EXPECT_EQ(card(), nullptr);
    }
    // With the card gone M gets through. The list holds nothing else, so the three closing keys
    // were not heard by the game either.
    press(engine::KeyCode::M);
    EXPECT_EQ(heard, std::vector<engine::KeyCode>{engine::KeyCode::M});

    // Two messages at once stack: the first OK takes away the upper card, and the one beneath must
    // hold the keys again until its own OK.
    engine::MessageBox::show("one", "First");
    engine::MessageBox::show("two", "Second");
    step();
    ASSERT_NE(card(), nullptr);
    director.getEventDispatcher().tap(hosttest::centreOf(card()->getOkButton()));
    step();
    ASSERT_NE(card(), nullptr) << "the first message is still up";
    press(engine::KeyCode::M);
    EXPECT_EQ(heard.size(), 1u) << "the first message holds the keys again";
    director.getEventDispatcher().tap(hosttest::centreOf(card()->getOkButton()));
    step();
    EXPECT_EQ(card(), nullptr);
    // The first touch the scene counts in the whole test.
    director.getEventDispatcher().tap({20, 20});
    EXPECT_EQ(sceneTouches, 1);
}

}  // namespace
}  // namespace nubo
