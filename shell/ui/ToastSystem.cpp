// Showing a toast and its slide in and out.
#include "shell/ui/ToastSystem.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"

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

namespace {

const engine::Color4B kPlateColor{18, 36, 84, 225};  // deep navy: white text reads on any background
constexpr float kPadding = 12;                       // points around the text
constexpr float kTopMargin = 10;                     // between the plate and the top edge when shown

}  // namespace

void ToastSystem::showText(const char* text) {
    auto& director = engine::Director::getInstance();
    auto label = engine::Label::createWithTTF(text ? text : "", "fonts/arial.ttf", 30, engine::Size(),
                                              engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    label->enableOutline(engine::Color4B::BLACK, 1);
    const engine::Size textSize = label->getContentSize();
    auto plate = engine::LayerColor::create(kPlateColor, textSize.width + 2 * kPadding, textSize.height + 2 * kPadding);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(label);
    director.setNotificationNode(plate);
    toastLabel = label.get();
    toastPlate = plate.get();
    // From just above the top edge to wholly below it, a margin down.
    plate->setPosition((winSize.width - plate->getContentSize().width) / 2, winSize.height);
    const float drop = plate->getContentSize().height + kTopMargin;
    auto run = engine::Sequence::create({
        engine::MoveBy::create(0.5f, {0, -drop}),
        engine::DelayTime::create(1.5f),
        engine::MoveBy::create(0.5f, {0, drop}),
        engine::CallFunc::create([this] { destroy(); }),
    });
    // The plate is in no scene: the action manager runs it directly.
    director.getActionManager().addAction(run, plate, false);
}

void ToastSystem::destroy() { engine::Director::getInstance().setNotificationNode(nullptr); }

}  // namespace nubo
