// The quit popup's buttons and pictures.
#include "shell/ui/QuitPopup.h"

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "host/ButtonPlatformSupport.h"
#include "host/FBSystem.h"
#include "shell/ui/MenuItemSpriteScale.h"

namespace nubo {

namespace {
constexpr float kButtonsY = 110;
constexpr float kTitleY = 520;
constexpr float kPromoY = 330;  // a little above the middle, so the PLAY NOW button fits under the picture
constexpr float kPlayNowGap = 4;
}  // namespace

void QuitPopup::install(PromoSystem& promos) {
    promos.setQuitPopupBuilder([](PromoSystem& p, engine::MenuItem::Callback close) -> engine::RefPtr<engine::Layer> {
        return create(p, std::move(close));
    });
}

engine::RefPtr<PopupTopLayer> QuitPopup::create(PromoSystem& promos, engine::MenuItem::Callback close) {
    const engine::Size s = engine::Director::getInstance().getVisibleSize();
    auto popup = PopupTopLayer::create({0, 0, 0, 200});
    popup->setPosition(0, 0);

    // Grows from the middle of the screen.
    // A plain layer: a colour layer of alpha 0 would hide what it holds.
    auto inner = engine::Layer::create();
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setPosition(s.width / 2, s.height / 2);
    popup->addChild(inner);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    inner->addChild(menu, 1);
    auto button = [&](const char* frame, float x, engine::MenuItem::Callback callback) {
        auto item = MenuItemSpriteScale::create(frame, 0.95f, std::move(callback), true);
        item->setPosition(x, kButtonsY);
        menu->addChild(item);
        return item.get();
    };
    button("quit_qc.png", s.width / 2 - 180, [](engine::Ref*) { engine::Director::getInstance().end(); });
    button("rate_qc.png", s.width / 2, [](engine::Ref*) { FBSystem::system()->showRate(); });
    engine::MenuItem* closeItem = button("close_qc.png", s.width / 2 + 180, std::move(close));
    closeItem->setName("close");  // the back key presses it
    popup->setMainButton(closeItem);

    PromoObject* record = promos.getRandomAds();
    if (record && PromoSystem::hasPicture(*record)) {
        auto title = engine::Sprite::createWithSpriteFrameName("checkoutthisgame_qc.png");
        title->setPosition(s.width / 2, kTitleY);
        inner->addChild(title);
        const std::string path = PromoSystem::picturePath(*record);
        const std::string link = record->promoLink;
        auto open = [link](engine::Ref*) { ButtonPlatformSupport::showItuneApp(link); };
        auto promo = engine::MenuItemSprite::create(engine::Sprite::create(path), engine::Sprite::create(path), open);
        promo->setUserData(link);
        promo->setPosition(s.width / 2, kPromoY);
        menu->addChild(promo);
        // Under the picture, never on it: a promotion's picture is anyone's, and its caption may be anywhere.
        auto playNow = MenuItemSpriteScale::create("playnow_qc.png", 0.95f, open, true);
        playNow->setName("play-now");
        playNow->setUserData(link);
        playNow->setAnchorPoint({0.5f, 1.0f});
        playNow->setPosition(s.width / 2, promo->getBoundingBox().minY() - kPlayNowGap);
        menu->addChild(playNow);
    } else {
        auto question = engine::Sprite::createWithSpriteFrameName("douwantowit_qc.png");
        question->setPosition(s.width / 2, kTitleY);
        inner->addChild(question);
        // Where a promotion would stand, a card asks for one more level, so the popup is not empty.
        auto card = engine::Sprite::createWithSpriteFrameName("onemore_qc.png");
        card->setName("card");
        card->setPosition(s.width / 2, 320);
        inner->addChild(card);
    }

    inner->setScale(0);
    inner->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(1.0f, 1.0f)));
    return popup;
}

}  // namespace nubo
