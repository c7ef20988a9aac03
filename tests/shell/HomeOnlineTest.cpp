// The home scene with a gateway on 127.0.0.1: its remote configuration layer downloads a promotion, and
// the quit popup then offers it; without a gateway nothing waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/HttpClient.h"
#include "engine/MenuItemSprite.h"
#include "online/OTFLayer.h"
#include "online/PromoSystem.h"
#include "shell/HomeScene.h"
#include "support/GatewayStub.h"
#include "support/ShellFixture.h"

namespace {

using nubo::HomeScene;
using nubo::PromoSystem;

// Sets no gateway of its own: a test that wants one makes it before runHome(), and the other test
// runs without.
class HomeOnlineTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        loadAtlases();
    }

    // The pointer returned is borrowed. The local reference ends here, so it holds while the
    // director keeps the scene.
    HomeScene* runHome() {
        auto home = HomeScene::scene();
        director.runWithScene(home);
        step();
        return home.get();
    }
    // Looks at the grandchildren of the scene and no deeper, and returns the first match or null;
    // a layer moved to another depth would not be found.
    static nubo::OTFLayer* otfLayerOf(engine::Node* home) {
        for (const auto& child : home->getChildren())
            for (const auto& inner : child->getChildren())
                if (auto* layer = dynamic_cast<nubo::OTFLayer*>(inner.get())) return layer;
        return nullptr;
    }
    void settle() { ASSERT_TRUE(stepUntil([] { return engine::HttpClient::getInstance().pendingCount() == 0; })); }
};

}  // namespace

TEST_F(HomeOnlineTest, ADownloadedPromotionShowsInTheQuitPopup) {
    testsupport::GatewayStub gateway;
    // Set before the home scene runs, because its layer starts asking as the scene comes up.
    ASSERT_TRUE(nubo::GameSettings::setGatewayBase(gateway.base()));
    std::ifstream in(testsupport::resourcesDir() + "/iphone-hd/shop.png", std::ios::binary);
    std::stringstream png;
    png << in.rdbuf();
    gateway.answer("SQuangCao.get",
                   R"([{"img": "other game.png", "link_qc": "https://store.example/other", "des": "", "md5": ""}])");
    gateway.answer("SAds.get", R"([{"admob_bannerID": "b"}])");
    // The space in the picture's name is requested as "%20", while the saved file checked below
    // keeps the space.
    gateway.picture("hd/other%20game.png", png.str());

    HomeScene* home = runHome();
    nubo::OTFLayer* layer = otfLayerOf(home);
    ASSERT_NE(layer, nullptr);
    settle();
    // An empty request queue does not by itself mean the layer has finished, so its own flag is
    // waited for too.
    ASSERT_TRUE(stepUntil([&] { return !layer->isUpdating(); }));
    EXPECT_TRUE(std::filesystem::exists(writable("other game.png")));
    EXPECT_EQ(PromoSystem::system()->getLastTimeUpdate(), 1'700'000'000);
    EXPECT_EQ(host->countOf("resetAdsNetworkId"), 13u);

    home->backClicked();
    step();
    advance(1.0);
    auto* popup = home->getOpenPopup();
    ASSERT_NE(popup, nullptr);
    bool offered = false;
    // Searches the whole popup tree. A std::function is used because the lambda calls itself by
    // name. The pointer form of any_cast gives null for user data of another type, where the value
    // form would throw.
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        for (const auto& child : node->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItemSprite*>(child.get());
                item && item->getUserData().has_value() &&
                std::any_cast<std::string>(&item->getUserData()) &&
                *std::any_cast<std::string>(&item->getUserData()) == "https://store.example/other")
                offered = true;
            walk(child.get());
        }
    };
    walk(popup);
    EXPECT_TRUE(offered);
    shot("quit-popup-downloaded-promotion");

    // The next home scene of the day asks for nothing.
    const size_t asked = gateway.server.requestCount();
    runHome();
    settle();
    // The saved update time checked above is what keeps the second scene quiet; an equal count
    // means not one request was sent.
    EXPECT_EQ(gateway.server.requestCount(), asked);
}

TEST_F(HomeOnlineTest, WithoutAGatewayTheHomeSceneIsAsBefore) {
    HomeScene* home = runHome();
    settle();
    step(2);
    nubo::OTFLayer* layer = otfLayerOf(home);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isUpdating());
    // With no update the time stays 0, so the failed attempt does not use up the day.
    EXPECT_EQ(PromoSystem::system()->getLastTimeUpdate(), 0);  // tried again next time
    home->backClicked();
    EXPECT_NE(home->getOpenPopup(), nullptr);
}
