// The keys' way through screens, popups and the board.
#include "shell/ui/KeyboardNavigator.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/TransitionScene.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/KeyboardBoard.h"
#include "shell/ui/PopupTopLayer.h"

namespace nubo {

namespace {

bool isArrow(engine::KeyCode key) {
    using engine::KeyCode;
    return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up || key == KeyCode::Down;
}

bool isPress(engine::KeyCode key) { return key == engine::KeyCode::Enter || key == engine::KeyCode::Space; }

}  // namespace

KeyboardNavigator::~KeyboardNavigator() { uninstall(); }

void KeyboardNavigator::install() {
    if (listener_) return;
    listener_ = engine::EventListenerKeyboard::create();
    listener_->onKeyReleased = [this](engine::KeyCode key) {
        // Ahead of the scenes: a key used here (the back key closing a popup) is theirs no more.
        if (onKey(key)) engine::Director::getInstance().getEventDispatcher().claimKey();
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener_.get(), -1);
    engine::NotificationCenter::getInstance().addObserver(this, kStartAfreshNotification,
                                                          [this](const engine::Value&) { focus_.hide(); });
}

void KeyboardNavigator::uninstall() {
    if (!listener_) return;
    engine::NotificationCenter::getInstance().removeObserver(this, kStartAfreshNotification);
    engine::Director::getInstance().getEventDispatcher().removeEventListener(listener_.get());
    listener_ = nullptr;
}

engine::Node* KeyboardNavigator::scopeOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    engine::Node* top = scene;
    // Children are kept in drawing order (z, then arrival): the last popup layer is the one on top.
    for (const auto& child : scene->getChildren()) {
        if (dynamic_cast<PopupTopLayer*>(child.get()) && child->isVisible()) top = child.get();
    }
    return top;
}

engine::Node* KeyboardNavigator::mainButtonOf(engine::Node* scope) {
    if (auto* popup = dynamic_cast<PopupTopLayer*>(scope)) return popup->getMainButton();
    if (auto* base = dynamic_cast<BaseHomeScene*>(scope)) return base->keyboardMainButton();
    return nullptr;
}

engine::Node* KeyboardNavigator::closeButtonOf(engine::Node* scope) {
    if (!dynamic_cast<PopupTopLayer*>(scope)) return nullptr;
    for (engine::Node* item : engine::KeyboardFocus::pressableItems(scope)) {
        if (item->getName() == PopupTopLayer::kCloseButtonName) return item;
    }
    return nullptr;
}

bool KeyboardNavigator::onKey(engine::KeyCode key) {
    if (key == engine::KeyCode::M) {
        const bool on = !BaseHomeScene::isVolumeOn();
        BaseHomeScene::setVolumeOn(on);
        if (auto* base = dynamic_cast<BaseHomeScene*>(engine::Director::getInstance().getRunningScene())) {
            base->volumeChanged(on);
        }
        return true;
    }
    const bool back = key == engine::KeyCode::Back;
    if (!isArrow(key) && !isPress(key) && key != engine::KeyCode::Tab && !back) return false;
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene || dynamic_cast<engine::TransitionFade*>(scene)) return false;
    engine::Node* scope = scopeOf(scene);
    if (back) {
        // A popup with a way out shown: the back key takes it, as a tap on that button would.
        engine::Node* close = closeButtonOf(scope);
        if (!close) return false;
        engine::KeyboardFocus::pressButton(close);
        return true;
    }
    auto* base = dynamic_cast<BaseHomeScene*>(scene);
    KeyboardBoard* board = scope == scene && base ? base->keyboardBoard() : nullptr;
    if (board && isArrow(key)) {
        focus_.hide();  // back from the buttons to the board
        board->moveBoardCursor(key);
        return true;
    }
    if (isPress(key)) {
        if (focus_.press(scope)) return true;
        if (board) {
            board->pickAtBoardCursor();
            return true;
        }
        // Nothing focused yet: show where Enter lands.
        return focus_.move(scope, engine::KeyCode::Tab, mainButtonOf(scope));
    }
    return focus_.move(scope, key, mainButtonOf(scope));
}

}  // namespace nubo
