/*
 * Opens the quit popup on a running scene and checks its two forms: a plain question with a card,
 * and an offer for another game when a saved record and its picture are both present. The form is
 * settled when the popup is built, so a test prepares its record and picture file before it calls
 * openPopup(). Taps then go through the menu items, and their effect is read from the close
 * counter, the director or the calls the host recorded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "online/PromoSystem.h"
#include "support/RenderFixture.h"
#include "support/ShellFixture.h"

using nubo::PromoSystem;

namespace {

class QuitPopupTest : public testsupport::ShellFixture {
protected:
    // The atlases come before any popup, which takes its pictures from them; showsFrame() looks
    // its frames up in the same cache.
    void SetUp() override {
        ShellFixture::SetUp();
        loadAtlases();
        scene = runNewScene();
    }

    void openPopup() {
        closed = 0;
        // The callback counts and does not remove the popup, so a test can go on tapping its
        // buttons after a close.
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
    // Matches by the identity of the cached frame object, not by name, so the atlas holding the
    // wanted frame has to be loaded.
    bool showsFrame(const char* frame) const {
        auto* wanted = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
        for (const auto& child : inner()->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->getSpriteFrame() == wanted) return true;
        return false;
    }
    // Items go by their order in the menu: 0 quits, 1 rates, 2 closes; with a promotion, 3 is its
    // picture and 4 the play button. An index past the end throws.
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
    // The outer buttons stand 180 either side of the middle of a 1136 wide screen, at 388 and 748.
    EXPECT_EQ(item(0)->getPosition(), engine::Vec2(568 - 180, 110));
    EXPECT_EQ(item(2)->getPosition(), engine::Vec2(568 + 180, 110));
    // Gives the opening animation time to end, so that the scale is final before the picture is
    // taken and buttons are tapped.
    advance(1.0);
    EXPECT_FLOAT_EQ(inner()->getScale(), 1.0f);
    testsupport::GameFixture::shot("quit-popup");

    tapNode(item(1));  // rate: the store page, and the popup stays
    EXPECT_EQ(host->countOf("rateButton"), 1u);
    EXPECT_TRUE(popup->isRunning());
    tapNode(item(2));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(director.isEndRequested());
    // Quit comes last because it asks the director to end, and the check before it needs that
    // request still unset.
    tapNode(item(0));
    EXPECT_TRUE(director.isEndRequested());
}

TEST_F(QuitPopupTest, WithARecordAndItsPictureItOffersThatGame) {
    auto record = nubo::PromoObject::create();
    record->promoImg = "other-game.png";
    record->promoLink = "https://store.example/other-game";
    // A promotion card as the gateway ships them: a title and a caption line low on the picture.
    std::ifstream in(testsupport::resourcesDir() + "/../gateway/content/hd/promo_cloud_hop.png", std::ios::binary);
    // The temporary stream closes at the end of this statement, so the copy is complete on disk
    // before the popup looks for it.
    std::ofstream(writable("other-game.png"), std::ios::binary) << in.rdbuf();
    // Both steps are needed before opening: the picture is noted as downloaded, and the record
    // that names it is saved.
    PromoSystem::system()->noteDownloaded("other-game.png");
    PromoSystem::system()->saveToWritePaths({record}, PromoSystem::kFileName);

    openPopup();
    EXPECT_TRUE(showsFrame("checkoutthisgame_qc.png"));
    EXPECT_FALSE(showsFrame("douwantowit_qc.png"));
    EXPECT_FALSE(showsFrame("onemore_qc.png"));
    ASSERT_EQ(menu()->getChildrenCount(), 5u);
    auto* promo = dynamic_cast<engine::MenuItemSprite*>(item(3));
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->getPosition(), engine::Vec2(568, 330));
    EXPECT_GT(promo->getContentSize().width, 0);
    // The cast throws if the user data holds anything but a std::string, so it checks the type
    // along with the link.
    EXPECT_EQ(std::any_cast<std::string>(promo->getUserData()), "https://store.example/other-game");
    engine::MenuItem* playNow = item(4);
    EXPECT_EQ(playNow->getName(), "play-now");
    advance(1.0);
    testsupport::GameFixture::shot("quit-popup-promotion");

    // PLAY NOW stands clear of the picture (and so of its caption), of the title and of the buttons.
    const engine::Rect now = playNow->getBoundingBox();
    EXPECT_FALSE(testsupport::boxesOverlap(now, promo->getBoundingBox()));
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(testsupport::boxesOverlap(now, item(i)->getBoundingBox())) << i;
    for (const auto& child : inner()->getChildren()) {
        if (dynamic_cast<engine::Sprite*>(child.get())) {
            EXPECT_FALSE(testsupport::boxesOverlap(now, child->getBoundingBox()));
        }
    }
    // The picture's caption line is drawn as the picture has it: nothing covers the picture's lower part.
    const engine::Rect pic = promo->getBoundingBox();
    auto picture = engine::Sprite::create(writable("other-game.png"));
    picture->setPosition(pic.minX() + pic.size.width / 2, pic.minY() + pic.size.height / 2);
    // Reads one point 60 in from the right edge and 30 above the bottom of the picture. The same
    // picture is then laid on top, at order 100 over the popup's 11, and drawn again. If the point
    // keeps its colour, within 12, nothing was covering it the first time.
    const engine::Color4B before = probe(pic.maxX() - 60, pic.minY() + 30);
    scene->addChild(picture, 100);
    render();
    EXPECT_TRUE(testsupport::colorNear(probe(pic.maxX() - 60, pic.minY() + 30), before, 12))
        << testsupport::describe(before);

    tapNode(playNow);
    tapNode(promo);
    auto links = host->callsTo("promoteClick");
    // The play button and the picture are two ways to the same link, so two taps give two calls.
    ASSERT_EQ(links.size(), 2u);
    for (const auto& link : links) EXPECT_EQ(link.args.at(0).asText(), "https://store.example/other-game");
}

TEST_F(QuitPopupTest, ARecordWhosePictureIsMissingIsShownAsNone) {
    auto record = nubo::PromoObject::create();
    record->promoImg = "never-downloaded.png";
    // The note says the picture was downloaded, but no file exists: the popup must go by the file,
    // or it would offer a game with no picture.
    PromoSystem::system()->noteDownloaded("never-downloaded.png");  // written once, since removed
    PromoSystem::system()->saveToWritePaths({record}, PromoSystem::kFileName);
    openPopup();
    EXPECT_TRUE(showsFrame("douwantowit_qc.png"));
    EXPECT_TRUE(showsFrame("onemore_qc.png"));
    // Three items mean that neither the picture nor the play button was added.
    EXPECT_EQ(menu()->getChildrenCount(), 3u);
}
