// The shop popup: its video button (offered only when a video is ready as the shop opens, in the
// player's language) and its close button's notification.
#include "shell/ui/ShopScene.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Language.h"
#include "engine/MenuItemSprite.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "host/HostBridge.h"
#include "host/HostCalls.h"
#include "host/RecordingHost.h"
#include "host/VideoAds.h"
#include "support/GameFixture.h"

namespace {

using nubo::ShopScene;

// Runs an empty scene with the recording host in place, so that a test can set the host's answers,
// open a shop and count the calls it made.
class ShopSceneTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        loadAtlases();
        // The host goes in before the scene and the shop exist, so that whatever they ask is
        // answered and recorded here.
        nubo::HostBridge::setCurrent(host);
        *nubo::VideoAds::system() = nubo::VideoAds();
        scene = runNewScene();
    }
    void TearDown() override {
        // The current host is global state; it is cleared so that the next test does not inherit
        // this one.
        nubo::HostBridge::setCurrent(nullptr);
        GameFixture::TearDown();
    }
    void videoReady(bool ready) {
        // This answer stays at 1 in both cases, so a test's outcome turns on isVideoExist alone.
        host->setIntAnswer(nubo::HostCalls::VIDEO_ADS_MANAGER, "getVideoCampainOrvel", 1);
        host->setBoolAnswer(nubo::HostCalls::VIDEO_ADS_MANAGER, "isVideoExist", ready);
    }
    // The host's answers must be set before this call. The raw pointer it returns holds no
    // reference: it is good for as long as the scene, or a RefPtr in the test, keeps the shop.
    ShopScene* open() {
        auto shop = ShopScene::create({0, 0, 0, 200});
        scene->addChild(shop, 10);
        step();
        return shop.get();
    }
    // Looks two levels down, at the named child of each child of the panel. A missing name or a
    // node of another type fails the cast and the search goes on; nullptr means that no button was
    // found.
    engine::MenuItemSprite* button(ShopScene* shop, const std::string& name) {
        for (const auto& child : shop->getPanel()->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItemSprite*>(child->getChildByName(name))) return item;
        }
        return nullptr;
    }
    static engine::SpriteFrame* shown(engine::MenuItemSprite* item) {
        return static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrame();
    }

    std::shared_ptr<nubo::RecordingHost> host = std::make_shared<nubo::RecordingHost>();
    engine::Scene* scene = nullptr;
};

TEST_F(ShopSceneTest, WithoutAVideoTheButtonStaysHiddenEvenWhenOneBecomesReady) {
    videoReady(false);
    ShopScene* shop = open();
    engine::MenuItemSprite* video = button(shop, "video");
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->isVisible());
    // The answer changes after the shop has opened, and a second of running time must not make the
    // button appear.
    videoReady(true);
    advance(1.0);
    EXPECT_FALSE(video->isVisible());
    EXPECT_EQ(host->countOf("showVideoAds"), 0u);
}

TEST_F(ShopSceneTest, AReadyVideoIsOfferedInThePlayersLanguageAndPlays) {
    auto frame = [](const char* name) { return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name); };
    for (const char* code : {"en", "vi"}) {
        SCOPED_TRACE(code);
        engine::Language::setOverride(code);
        videoReady(true);
        ShopScene* shop = open();
        engine::MenuItemSprite* video = button(shop, "video");
        ASSERT_TRUE(video->isVisible());
        EXPECT_EQ(shown(video), frame(std::string(code) == "vi" ? "video_icon_vi.png" : "video_icon.png"));
        advance(1.0);  // popped in
        // Drops the calls recorded while the shop opened, so the count below belongs to the tap.
        host->clear();
        tapNode(video);
        EXPECT_EQ(host->countOf("showVideoAds"), 1u);
        // Takes this shop away before the next language opens its own over the same scene.
        shop->removeFromParent();
    }
}

TEST_F(ShopSceneTest, ClosingPostsTheResumeNotificationAndRemovesTheShop) {
    videoReady(false);
    // Holds a reference of its own, because the shop leaves the scene on closing and its parent is
    // still read afterwards.
    engine::RefPtr<ShopScene> shop(open());
    int heard = 0;
    bool value = false;
    engine::NotificationCenter::getInstance().addObserver(this, ShopScene::kClosedNotification, [&](const engine::Value& v) {
        ++heard;
        value = v.asBool();
        EXPECT_NE(shop->getParent(), nullptr);  // posted before the shop goes
    });
    advance(1.0);
    tapNode(button(shop, "close"));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(value);
    EXPECT_EQ(shop->getParent(), nullptr);
}

TEST_F(ShopSceneTest, ClosingWithNobodyListeningChangesNothingElse) {
    videoReady(false);
    ShopScene* shop = open();
    advance(1.0);
    tapNode(button(shop, "close"));
    // The shop was the scene's one child, so a count of zero shows that it went without an
    // observer's help.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
