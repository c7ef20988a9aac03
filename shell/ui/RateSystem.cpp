// The rate prompt's start count, its records and the prompt itself.
#include "shell/ui/RateSystem.h"

#include <cstdio>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "host/FBSystem.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "store/PlayerOptions.h"

namespace nubo {

// Keeps a start count and a rated flag in the key-value store, and builds the dialog that sets the
// flag. Nothing is cached in the object, so each question reads the store again. The shared
// instance is created on first use and never deleted.
RateSystem* RateSystem::system() {
    static RateSystem* instance = new RateSystem(engine::UserDefault::getInstance());
    return instance;
}

bool RateSystem::isRated() { return store_.getBoolForKey(kRatedKey, false); }

int RateSystem::getNumberPlay() { return store_.getIntegerForKey(kCountKey, 0); }

void RateSystem::increaseCount() {
    store_.setIntegerForKey(kCountKey, getNumberPlay() + 1);
    store_.flush();
}

bool RateSystem::isSuggestDue() {
    int count = getNumberPlay();
    // Zero is excluded by hand because 0 % 10 is also 0. Asking does not change the count, so at
    // 10 the answer stays true until the next increaseCount() or a rating.
    return !isRated() && count > 0 && count % 10 == 0;
}

void RateSystem::showStoreRate() {
    // Saved before the page opens, so the prompt stops even if the player leaves the page without
    // rating.
    store_.setBoolForKey(kRatedKey, true);
    store_.flush();
    FBSystem::system()->showRate();
}

engine::RefPtr<PopupTopLayer> RateSystem::showSuggestRate(const std::string&, engine::MenuItem::Callback later) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    auto layer = PopupTopLayer::create({0, 0, 0, 220});
    layer->setPosition(0, 0);

    auto dialog = engine::Sprite::create("map/dailog rate.png");
    dialog->setPosition(win.width / 2, win.height / 2);
    layer->addChild(dialog);
    auto place = [&](const char* file, float x, float y) {
        auto sprite = engine::Sprite::create(file);
        dialog->addChild(sprite);
        sprite->setNormalizedPosition({x, y});
        return sprite;
    };
    place("map/5 star.png", 0.5f, 0.68f);
    auto spinner = place("map/loading1.png", 0.5f, 0.45f);
    place("map/khung rate.png", 0.5f, 0.3f);

    auto animation = engine::Animation::create();
    // Ten frames of 0.1 seconds make a loop of one second; the longest name, "map/loading10.png",
    // needs 18 bytes with its terminator.
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d.%s", "map/loading", i, "png");
        animation->addSpriteFrameWithFile(name);
    }
    animation->setDelayPerUnit(0.1f);
    spinner->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));

    const float dw = dialog->getContentSize().width;
    // Weak because the layer holds the button and the button holds this callback; a strong
    // reference would close a cycle and keep the layer alive.
    engine::WeakRef<PopupTopLayer> modal = layer.get();
    auto rate = MenuItemSpriteScale::create("map/rate.png", 1.0f, [this, modal](engine::Ref*) {
        showStoreRate();
        if (PopupTopLayer* l = modal.get()) l->removeFromParent();
    }, false);
    rate->setPosition(dw / 2 - 110, 50);
    // Only runs the caller's callback; unlike the rate button, it does not remove the layer, so
    // that is left to the callback.
    auto laterItem = MenuItemSpriteScale::create("map/later.png", 1.0f, std::move(later), false);
    laterItem->setPosition(dw / 2 + 110, 50);
    auto menu = engine::Menu::create({rate.get(), laterItem.get()});
    menu->setPosition(0, 0);
    dialog->addChild(menu);

    if (!PlayerOptions::game().isReducedMotion()) {
        // With reduced motion this is skipped and the dialog stands at full size at once.
        dialog->setScale(0);
        dialog->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(0.8f, 1.0f)));
    }
    return layer;
}

}  // namespace nubo
