#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CardTestSupport.h"
#include "engine/DrawNode.h"
#include "engine/LayerColor.h"
#include "host/CardStyle.h"
#include "host/LoginForm.h"
#include "host/LoginFormPresenter.h"
#include "host/VideoCard.h"
#include "host/VideoCardPresenter.h"
#include "support/RenderFixture.h"

namespace nubo {
namespace {

using engine::Color4B;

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
            const float x = 80.0f + i * 130.0f;
            tiles->drawSolidRect({x, 60}, {x + 100, 160}, Color4B{240, 220, 150, 255});
            tiles->drawSolidRect({x, 480}, {x + 100, 580}, Color4B{150, 200, 240, 255});
        }
        scene->addChild(tiles);
        step();
    }

    // The colour of `over` under the dimmer.
    static Color4B dimmed(const Color4B& over) {
        auto mix = [](uint8_t c) { return static_cast<uint8_t>(c * (255 - CardStyle::DIM.a) / 255); };
        return {mix(over.r), mix(over.g), mix(over.b), 255};
    }

    void expectNear(const engine::Vec2& at, const Color4B& want) {
        Color4B got = probe(at.x, at.y);
        EXPECT_TRUE(testsupport::colorNear(got, want, 4))
            << "at (" << at.x << ", " << at.y << "): " << testsupport::describe(got) << " instead of "
            << testsupport::describe(want);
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
    EXPECT_TRUE(std::filesystem::file_size(path) > 0) << path;

    expectNear({10, 10}, dimmed(kSceneColor));
    // The bar: filled for the 30 % already counted down, empty after.
    const engine::LayerColor* fill = card->getBarFill();
    const engine::Size bar = fill->getContentSize();
    const engine::Vec2 left = fill->convertToWorldSpace({0, bar.height / 2});
    expectNear({left.x + bar.width * 0.1f, left.y}, CardStyle::BAR_FILL);
    expectNear({left.x + bar.width * 0.6f, left.y}, CardStyle::BAR_BACK);
    EXPECT_EQ(card->getCountLabel()->getString(), "4");
}

TEST_F(HostCardsScreenshotTest, LoginForm) {
    LoginFormPresenter presenter;
    presenter.present();
    LoginForm* form = presenter.shownForm();
    ASSERT_NE(form, nullptr);
    auto& events = director.getEventDispatcher();
    events.textInput("Lan Anh");
    events.tap(hosttest::centreOf(form->getPasswordField()));
    events.textInput("s3cret");
    step();
    render();
    const std::string path = saveShot("host-login-form");
    EXPECT_TRUE(std::filesystem::file_size(path) > 0) << path;

    expectNear({10, 10}, dimmed(kSceneColor));
    const engine::Node* ok = form->getOkButton();
    expectNear(ok->convertToWorldSpace({6, 6}), CardStyle::BUTTON);
}

}  // namespace
}  // namespace nubo
