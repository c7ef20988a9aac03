// Showing a toast and its slide in and out.
#include "shell/ui/ToastSystem.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"

namespace nubo {

ToastSystem* ToastSystem::system() {
    static ToastSystem* instance = [] {
        auto* t = new ToastSystem();
        t->initToast();
        return t;
    }();
    return instance;
}

void ToastSystem::initToast() { winSize = engine::Director::getInstance().getWinSize(); }

void ToastSystem::showText(const char* text) {
    auto& director = engine::Director::getInstance();
    auto label = engine::Label::createWithTTF(text ? text : "", "fonts/arial.ttf", 30, engine::Size(),
                                              engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    label->enableOutline(engine::Color4B::BLACK, 1);
    director.setNotificationNode(label);
    toastLabel = label.get();
    label->setAnchorPoint({0.5f, 0.0f});
    label->setPosition(winSize.width / 2, winSize.height);
    float h = label->getContentSize().height;
    auto run = engine::Sequence::create({
        engine::MoveBy::create(0.5f, {0, -h}),
        engine::DelayTime::create(1.5f),
        engine::MoveBy::create(0.5f, {0, h}),
        engine::CallFunc::create([this] { destroy(); }),
    });
    // The label is in no scene: the action manager runs it directly.
    director.getActionManager().addAction(run, label, false);
}

void ToastSystem::destroy() { engine::Director::getInstance().setNotificationNode(nullptr); }

}  // namespace nubo
