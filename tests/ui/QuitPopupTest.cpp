#include <gtest/gtest.h>

#include <fstream>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "online/PromoSystem.h"
#include "support/ShellFixture.h"

using nubo::PromoSystem;

namespace {

class QuitPopupTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        loadAtlases();
        scene = runNewScene();
    }

    void openPopup() {
        closed = 0;
        popup = PromoSystem::system()->creatQuitPopup(1.0f, [this](engine::Ref*) { ++closed; });
        scene->addChild(popup, 11);
        step();
    }

    // Everything the popup holds sits on its inner layer: pictures, then the menu.
    engine::Node* inner() const { return popup->getChildren().at(0).get(); }
    engine::Menu* menu() const {
        for (const auto& child : inner()->getChildren())
            if (auto* m = dynamic_cast<engine::Menu*>(child.get())) return m;
        return nullptr;
    }
    bool showsFrame(const char* frame) const {
        auto* wanted = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
        for (const auto& child : inner()->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->getSpriteFrame() == wanted) return true;
        return false;
    }
    engine::MenuItem* item(size_t i) const { return static_cast<engine::MenuItem*>(menu()->getChildren().at(i).get()); }

    engine::Scene* scene = nullptr;
    engine::RefPtr<engine::Layer> popup;
    int closed = 0;
};

}  // namespace

TEST_F(QuitPopupTest, WithoutARecordItAsksAndItsButtonsWork) {
    openPopup();
    EXPECT_EQ(PromoSystem::system()->getQuitPopup(), popup.get());
    EXPECT_TRUE(showsFrame("douwantowit_qc.png"));
    EXPECT_FALSE(showsFrame("checkoutthisgame_qc.png"));
    // Where a promotion would stand, the card fills the space between question and buttons.
    EXPECT_TRUE(showsFrame("onemore_qc.png"));
    ASSERT_NE(inner()->getChildByName("card"), nullptr);
    EXPECT_EQ(inner()->getChildByName("card")->getPosition(), engine::Vec2(568, 320));
    ASSERT_EQ(menu()->getChildrenCount(), 3u);
    EXPECT_EQ(item(0)->getPosition(), engine::Vec2(568 - 180, 110));
    EXPECT_EQ(item(2)->getPosition(), engine::Vec2(568 + 180, 110));
    advance(1.0);
    EXPECT_FLOAT_EQ(inner()->getScale(), 1.0f);
    testsupport::GameFixture::shot("quit-popup");

    tapNode(item(1));  // rate: the store page, and the popup stays
    EXPECT_EQ(host->countOf("rateButton"), 1u);
    EXPECT_TRUE(popup->isRunning());
    tapNode(item(2));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(director.isEndRequested());
    tapNode(item(0));
    EXPECT_TRUE(director.isEndRequested());
}

TEST_F(QuitPopupTest, WithARecordAndItsPictureItOffersThatGame) {
    auto record = nubo::PromoObject::create();
    record->promoImg = "other-game.png";
    record->promoLink = "https://store.example/other-game";
    std::ifstream in(testsupport::resourcesDir() + "/iphone-hd/shop.png", std::ios::binary);
    std::ofstream(writable("other-game.png"), std::ios::binary) << in.rdbuf();
    PromoSystem::system()->noteDownloaded("other-game.png");
    PromoSystem::system()->saveToWritePaths({record}, PromoSystem::kFileName);

    openPopup();
    EXPECT_TRUE(showsFrame("checkoutthisgame_qc.png"));
    EXPECT_FALSE(showsFrame("douwantowit_qc.png"));
    EXPECT_FALSE(showsFrame("onemore_qc.png"));
    ASSERT_EQ(menu()->getChildrenCount(), 4u);
    auto* promo = dynamic_cast<engine::MenuItemSprite*>(item(3));
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->getPosition(), engine::Vec2(568, 320));
    EXPECT_GT(promo->getContentSize().width, 0);
    EXPECT_EQ(std::any_cast<std::string>(promo->getUserData()), "https://store.example/other-game");
    advance(1.0);
    testsupport::GameFixture::shot("quit-popup-promotion");

    tapNode(promo);
    auto links = host->callsTo("promoteClick");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].args.at(0).asText(), "https://store.example/other-game");
}

TEST_F(QuitPopupTest, ARecordWhosePictureIsMissingIsShownAsNone) {
    auto record = nubo::PromoObject::create();
    record->promoImg = "never-downloaded.png";
    PromoSystem::system()->noteDownloaded("never-downloaded.png");  // written once, since removed
    PromoSystem::system()->saveToWritePaths({record}, PromoSystem::kFileName);
    openPopup();
    EXPECT_TRUE(showsFrame("douwantowit_qc.png"));
    EXPECT_TRUE(showsFrame("onemore_qc.png"));
    EXPECT_EQ(menu()->getChildrenCount(), 3u);
}
