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
        item->setPosition(x, 110);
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
        title->setPosition(s.width / 2, 520);
        inner->addChild(title);
        const std::string path = PromoSystem::picturePath(*record);
        const std::string link = record->promoLink;
        auto promo = engine::MenuItemSprite::create(engine::Sprite::create(path), engine::Sprite::create(path),
                                                    [link](engine::Ref*) { ButtonPlatformSupport::showItuneApp(link); });
        promo->setUserData(link);
        promo->setPosition(s.width / 2, 320);
        auto playNow = engine::Sprite::createWithSpriteFrameName("playnow_qc.png");
        playNow->setAnchorPoint({1, 0});
        playNow->setPosition(promo->getContentSize().width - 5, 5);
        promo->addChild(playNow, 1);
        menu->addChild(promo);
    } else {
        auto question = engine::Sprite::createWithSpriteFrameName("douwantowit_qc.png");
        question->setPosition(s.width / 2, 520);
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
