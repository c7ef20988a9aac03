// The title screen's buttons and what each opens.
#include "shell/HomeScene.h"

#include <any>
#include <cmath>

#include "engine/ActionInterval.h"
#include "engine/DrawNode.h"
#include "engine/KeyboardFocus.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "host/AdmobSystem.h"
#include "host/ButtonPlatformSupport.h"
#include "host/GameSettings.h"
#include "online/OTFLayer.h"
#include "online/PromoSystem.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/ShopScene.h"
#include "store/PlayerOptions.h"

namespace nubo {

namespace {

// A pulse for ever: up to `peak` over `grow` seconds, a pause, back to `rest`, a pause.
void pulse(engine::Node* node, float peak, float rest, float grow, float pause) {
    if (PlayerOptions::game().isReducedMotion()) return;  // a still button is found as easily
    // ScaleTo aims at absolute scales, so `rest` has to be the scale the node already has, or the
    // first cycle would jump away from its layout size. One cycle lasts 2 * (grow + pause): 0.8 s
    // for the play button (0.2 and 0.2), 2.2 s for the promotion button (1.0 and 0.1).
    node->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(grow, peak),
        engine::DelayTime::create(pause),
        engine::ScaleTo::create(grow, rest),
        engine::DelayTime::create(pause),
    })));
}

// The sound button's picture, drawn: a round badge with a loudspeaker, and sound waves when on or a
// cross when off.
engine::RefPtr<engine::DrawNode> soundIcon(bool on) {
    constexpr float kSize = 84;
    const engine::Vec2 c{kSize / 2, kSize / 2};
    const engine::Color4F white{1, 1, 1, 1};
    auto icon = engine::DrawNode::create();
    icon->setContentSize({kSize, kSize});
    icon->drawDot(c, kSize / 2, {0.11f, 0.29f, 0.45f, 0.95f});
    // A lighter disc of radius 37 over the dark one of radius 42 leaves a 5 unit rim.
    icon->drawDot(c, kSize / 2 - 5, {0.20f, 0.55f, 0.80f, 1.0f});
    const engine::Vec2 body[4] = {{c.x - 22, c.y - 9}, {c.x - 11, c.y - 9}, {c.x - 11, c.y + 9}, {c.x - 22, c.y + 9}};
    icon->drawSolidPolygon(body, 4, white);
    // The cone starts at c.x - 12 while the body ends at c.x - 11; the overlap of one unit keeps a
    // seam from showing between the two white shapes.
    const engine::Vec2 cone[4] = {{c.x - 12, c.y - 9}, {c.x + 2, c.y - 21}, {c.x + 2, c.y + 21}, {c.x - 12, c.y + 9}};
    icon->drawSolidPolygon(cone, 4, white);
    if (on) {
        // Each wave is an arc about (c.x + 4, c.y), drawn as eight straight chords from -0.8 to
        // 0.8 radians, 0.2 apart. At i = 4 the angle is 0, so the outer wave reaches x = 42 + 4 +
        // 22 = 68, inside the 84 wide picture.
        for (float r : {12.0f, 22.0f}) {
            engine::Vec2 previous{c.x + 4 + r * std::cos(-0.8f), c.y + r * std::sin(-0.8f)};
            for (int i = 1; i <= 8; ++i) {
                float a = -0.8f + 1.6f * i / 8;
                engine::Vec2 next{c.x + 4 + r * std::cos(a), c.y + r * std::sin(a)};
                icon->drawSegment(previous, next, 2.5f, white);
                previous = next;
            }
        }
    } else {
        const engine::Color4F red{0.93f, 0.25f, 0.22f, 1};
        icon->drawSegment({c.x + 9, c.y - 10}, {c.x + 27, c.y + 10}, 3.5f, red);
        icon->drawSegment({c.x + 9, c.y + 10}, {c.x + 27, c.y - 10}, 3.5f, red);
    }
    return icon;
}

engine::RefPtr<engine::MenuItemSprite> soundItem(bool on) {
    auto pressed = soundIcon(on);
    pressed->setScale(0.95f);
    // At 0.95 the picture loses 4.2 of its 84 units. An anchor of -0.025, half of the lost share,
    // moves it about 2 units right and up, so that it shrinks towards its middle and not towards a
    // corner.
    pressed->setAnchorPoint({-0.025f, -0.025f});
    return engine::MenuItemSprite::create(soundIcon(on), pressed);
}

}  // namespace

engine::RefPtr<HomeScene> HomeScene::scene() {
    // The constructor only sets the language code; the buttons come from build, so a HomeScene
    // made without this method would be empty.
    engine::RefPtr<HomeScene> home(new HomeScene());
    home->build();
    home->addChild(OTFLayer::scene(GameSettings::GAME_NAME, GameSettings::PUBLISHER_NAME));
    return home;
}

// openOptions later hands this code to the options popup, so it has to be set before a button can
// be pressed.
HomeScene::HomeScene() { languageCode = engine::Language::getCurrentLanguageCode(); }

HomeScene::~HomeScene() = default;

void HomeScene::onEnter() { BaseHomeScene::onEnter(); }

void HomeScene::onExit() { BaseHomeScene::onExit(); }

void HomeScene::build() {
    ButtonPlatformSupport::trackScreen("Home Screen Android");
    AdmobSystem::system()->hideAdmob();
    // Comes before the layout below, because it sets bgScaleY, which the next lines read as `sy`;
    // the y positions would otherwise use the factor from before the picture was measured.
    initBackground("menu-background.png");
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float sy = bgScaleY;
    addObjToSceneNoScale("menu-nubo-saga-icon.png", {w / 2, (h - 30) * sy}, {0.5f, 1.0f}, 1);

    // The last argument says whether the picture is a sprite frame. Frames have to be in the
    // sprite frame cache by now, which LoadingScene sees to by adding its atlases before it builds
    // this scene.
    auto* playItem = initButton(isVietnamese() ? "menu-play_vi.png" : "menu-play.png",
                                [this](engine::Ref* s) { play(s); }, true);
    playItem->setPosition(w / 2 - 7, (h / 2 - 21) * sy);
    pulse(playItem, 1.05f, 1.0f, 0.2f, 0.2f);
    playButton_ = playItem;

    shopButton_ = initButton("menu-shop.png", [this](engine::Ref* s) { shopButtonHander(s); }, false);
    shopButton_->setPosition(w / 2 - 100, (h / 2 - 150) * sy);
    initButton("menu-leaderboard.png", [this](engine::Ref* s) { highScoreButtonHandler(s); }, true)
        ->setPosition(w / 2 + 100, (h / 2 - 150) * sy);
    // The little cloud fills the gap between the two round buttons; it is a picture, not a button.
    addObjToSceneNoScale("menu-nubo.png", {w / 2, (h / 2 - 150) * sy}, {0.5f, 0.5f}, 1);
    initButton("twitter.png", [this](engine::Ref* s) { twitterButtonHandler(s); }, false)->setPosition(w / 2 - 100, 60 * sy);
    initButton("button fb.png", [this](engine::Ref* s) { shareButtonHandler(s); }, true)->setPosition(w / 2, 60 * sy);
    initButton("menu-moregame.png", [this](engine::Ref* s) { downloadButtonHandler(s); }, true)
        ->setPosition(w / 2 + 100, 60 * sy);
    addVolumeButton();
    // The options, beside the quick sound switch: the two volumes, reduced motion, fullscreen.
    optionsButton_ = initButton("menu-options.png", [this](engine::Ref*) { openOptions(); }, true);
    optionsButton_->setName("options");
    // 100 units left of the sound button, on the same height; move the two together.
    optionsButton_->setPosition(visibleSize.width - 160, visibleSize.height - 60);

    listenForBackKey();
    addPromoButton();
}

void HomeScene::addVolumeButton() {
    // The order of the two items is a contract: index 0 is on and index 1 is off, and
    // volumeButtonHandler reads the new state from the selected index alone.
    auto toggle = engine::MenuItemToggle::createWithCallback([this](engine::Ref* s) { volumeButtonHandler(s); },
                                                             {soundItem(true), soundItem(false)});
    toggle->setSelectedIndex(isVolumeOn() ? 0 : 1);
    // Top right, clear of the title and of the social buttons along the bottom.
    toggle->setPosition(visibleSize.width - 60, visibleSize.height - 60);
    // initButton makes only MenuItemSpriteScale items, so the toggle joins the menu by hand. The
    // menu then owns it and volumeButton_ merely watches it.
    buttonMenu->addChild(toggle);
    volumeButton_ = toggle.get();
}

void HomeScene::volumeChanged(bool on) {
    // The weak reference is empty while there is no button; the call then does nothing.
    if (auto* toggle = volumeButton_.get()) toggle->setSelectedIndex(on ? 0 : 1);
}

void HomeScene::addPromoButton() {
    PromoObject* record = PromoSystem::system()->getRandomAds();
    // Without a record or its picture no button is made, and getPromoButton keeps returning null,
    // which callers have to expect.
    if (!record || !PromoSystem::hasPicture(*record)) return;
    auto* item = initButton(isVietnamese() ? "trau_vi.png" : "trau.png", [this](engine::Ref* s) { promoButtonHandler(s); },
                            true);
    // promoButtonHandler reads this back with any_cast<std::string>, which gives null for another
    // type, so the stored type and that cast have to change together.
    item->setUserData(record->promoLink);
    item->setAnchorPoint({0.5f, 0.0f});
    item->setScale(0.5f);
    // The anchor is at the bottom centre and the scale is 0.5, so half the drawn width is a
    // quarter of the picture's, plus a margin of 10. A 200 wide picture gets x = 60 and spans 10
    // to 110; at the pulse's peak of 0.53 it spans 7 to 113.
    item->setPosition(item->getContentSize().width * 0.5f * 0.5f + 10, 20);
    pulse(item, 0.53f, 0.5f, 1.0f, 0.1f);
    promoButton_ = item;
}

void HomeScene::play(engine::Ref*) { GlobalManager::getInstance()->enterWorldMapScene(); }

void HomeScene::shopButtonHander(engine::Ref*) {
    auto shop = ShopScene::create({0, 0, 0, 200});
    shop->setAnchorPoint({0, 0});
    shop->setPosition(0, 0);
    // Above the buttons and below the options popup (12). The shop is not entered in openPopup,
    // which is why backClicked and onKeyReleased ask for shop_ separately.
    addChild(shop, 10);
    shop_ = shop.get();
}

void HomeScene::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Shop) {
        BaseHomeScene::onKeyReleased(key);
        return;
    }
    // The parent is checked too, since a shop that was closed but is still held elsewhere would
    // leave shop_ set and block the key.
    const bool covered = getOpenPopup() || (shop_.get() && shop_->getParent() == this);
    // Goes through the button instead of calling shopButtonHander, so that the key counts as a
    // press of it.
    if (!covered && shopButton_) engine::KeyboardFocus::pressButton(shopButton_.get());
}

void HomeScene::backClicked() {
    // The shop is tried before the base's popup, and the early return makes one back press close
    // one thing: with the shop open, the quit popup needs a second press.
    if (ShopScene* shop = shop_.get(); shop && shop->getParent() == this) {
        shop->closeDialogBuySuccess(nullptr);
        shop_ = nullptr;
        return;
    }
    BaseHomeScene::backClicked();
}

void HomeScene::highScoreButtonHandler(engine::Ref*) { ButtonPlatformSupport::showAllLeatherBoard(); }

void HomeScene::promoButtonHandler(engine::Ref* sender) {
    // Counted before the link is checked, so a press without a link is tracked as well.
    ButtonPlatformSupport::trackEvent("View Promo game android", "Click  Android");
    auto* node = dynamic_cast<engine::Node*>(sender);
    // The pointer form of any_cast returns null on an empty or different value where the reference
    // form would throw; a sender that is not a node ends in the same null.
    const std::string* link = node ? std::any_cast<std::string>(&node->getUserData()) : nullptr;
    if (!link) {
        engine::log("promotion button without a link");
        return;
    }
    ButtonPlatformSupport::showItuneApp(*link);
}

}  // namespace nubo
