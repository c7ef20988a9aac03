// The shared scene frame: background, button menu, the common button handlers and the back key.
#include "shell/ui/BaseHomeScene.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/MenuItemToggle.h"
#include "host/ButtonPlatformSupport.h"
#include "host/FBSystem.h"
#include "host/GameSettings.h"
#include "online/PromoSystem.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/OptionsPopup.h"
#include "store/PlayerOptions.h"

namespace nubo {

namespace {

constexpr float kPressedScale = 0.95f;
constexpr int kQuitPopupZ = 11;
constexpr int kHighScorePopupZ = 5;
constexpr int kOptionsPopupZ = 12;  // above the shop (10) and the quit popup (11)

engine::EventDispatcher& input() { return engine::Director::getInstance().getEventDispatcher(); }

}  // namespace

// Background and buttons share one layer at z -1, so popups added to the scene itself with a
// positive z cover them all. The visible size is read once here; layouts built from it do not
// follow a later change.
BaseHomeScene::BaseHomeScene() {
    auto layer = engine::Layer::create();
    layer->setPosition(0, 0);
    addChild(layer, -1);
    contentLayer = layer.get();
    visibleSize = engine::Director::getInstance().getVisibleSize();
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    layer->addChild(menu, 1);
    buttonMenu = menu.get();
}

BaseHomeScene::~BaseHomeScene() = default;

void BaseHomeScene::onEnter() { Scene::onEnter(); }

void BaseHomeScene::onExit() {
    // The listeners call back into this scene, so they must not stay registered once it has left
    // the stage.
    for (auto& listener : listeners) input().removeEventListener(listener);
    listeners.clear();
    Scene::onExit();
}

void BaseHomeScene::initBackground(const std::string& name) {
    auto sprite = engine::Sprite::create(name);
    const engine::Size size = sprite->getContentSize();
    // The picture is only ever enlarged: 1000 wide in a view of 1200 gives bgScaleX 1.2, while a
    // wider picture keeps its size and is centred, its edges outside the view. The test for a
    // positive size also keeps an empty picture from causing a division by zero.
    if (size.width > 0 && visibleSize.width > size.width) {
        bgScaleX = visibleSize.width / size.width;
        sprite->setScaleX(bgScaleX);
    }
    if (size.height > 0 && visibleSize.height > size.height) {
        bgScaleY = visibleSize.height / size.height;
        sprite->setScaleY(bgScaleY);
    }
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    contentLayer->addChild(sprite, -1);
    background = sprite.get();
}

void BaseHomeScene::initBackgroundPart(const std::string& name, const engine::Vec2& position, int z) {
    auto sprite = engine::Sprite::create(name);
    const float width = sprite->getContentSize().width;
    if (width > 0 && visibleSize.width > width) {
        // Overwrites the factor set by initBackground, so a later addObjToScene or quit popup uses
        // the width of the part added last. The height factor is left alone.
        bgScaleX = visibleSize.width / width;
        sprite->setScaleX(bgScaleX);
    }
    sprite->setPosition(position);
    contentLayer->addChild(sprite, z);
}

MenuItemSpriteScale* BaseHomeScene::initButton(const std::string& name, engine::MenuItem::Callback callback,
                                               bool fromFrameCache) {
    auto item = MenuItemSpriteScale::create(name, kPressedScale, std::move(callback), fromFrameCache);
    buttonMenu->addChild(item);
    // The menu owns the item; the returned pointer is good only as long as the item stays there,
    // so callers that keep it use a weak reference.
    return item.get();
}

engine::Sprite* BaseHomeScene::addObjToScene(const std::string& name, const engine::Vec2& position, int z) {
    auto sprite = engine::Sprite::createWithSpriteFrameName(name);
    sprite->setAnchorPoint({0, 0});
    // The position is given in the background picture's own units: x = 100 at a bgScaleX of 1.2
    // lands on 120. Only the place is scaled, not the sprite, and the background has to be set up
    // first.
    sprite->setPosition(position.x * bgScaleX, position.y * bgScaleY);
    contentLayer->addChild(sprite, z);
    return sprite.get();
}

engine::Sprite* BaseHomeScene::addObjToSceneNoScale(const std::string& name, const engine::Vec2& position,
                                                    const engine::Vec2& anchor, int z) {
    auto sprite = engine::Sprite::createWithSpriteFrameName(name);
    sprite->setAnchorPoint(anchor);
    // Taken as it is; a caller that wants to follow the background multiplies by the factor
    // itself, as HomeScene does for y.
    sprite->setPosition(position);
    contentLayer->addChild(sprite, z);
    return sprite.get();
}

void BaseHomeScene::enableClickOnButton(bool on) {
    if (buttonMenu) buttonMenu->setEnabled(on);
}

void BaseHomeScene::rateButtonHandler(engine::Ref*) {
    if (clickable) FBSystem::system()->showRate();
}

void BaseHomeScene::highScoreButtonHandler(engine::Ref*) {
    auto popup = PopupTopLayer::create({0, 0, 0, 180});
    popup->setPosition(0, 0);
    // The board keeps the callback and may outlive the scene, so it gets a weak reference.
    engine::WeakRef<BaseHomeScene> self(this);
    auto board = GlobalManager::getInstance()->createHighScoreBoard([self](engine::Ref* sender) {
        if (BaseHomeScene* scene = self.get()) scene->highScoreExitCallback(sender);
    });
    // Without a board nothing has been added yet: the popup is dropped here and openPopup keeps
    // its value.
    if (!board) return;
    board->setPosition(0, 0);
    popup->addChild(board);
    addChild(popup, kHighScorePopupZ);
    openPopup = popup.get();
}

// The board closes as the information popup does.
void BaseHomeScene::highScoreExitCallback(engine::Ref* sender) { infoCloseButtonHandler(sender); }

void BaseHomeScene::exitButtonHandler(engine::Ref*) {
    if (clickable) engine::Director::getInstance().end();
}

void BaseHomeScene::downloadButtonHandler(engine::Ref*) {
    if (clickable) ButtonPlatformSupport::showStore();
}

void BaseHomeScene::shareButtonHandler(engine::Ref*) {
    if (clickable) FBSystem::system()->showPage(GameSettings::SOCIAL_PAGE_ID);
}

void BaseHomeScene::infoButtonHandler(engine::Ref*) { ButtonPlatformSupport::showTwitter(); }

void BaseHomeScene::twitterButtonHandler(engine::Ref*) { ButtonPlatformSupport::showTwitter(); }

void BaseHomeScene::volumeButtonHandler(engine::Ref* sender) {
    if (!clickable) return;
    // A sender that is not a toggle has no index to read, and the stored setting stays as it was.
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    if (!toggle) return;
    setVolumeOn(toggle->getSelectedIndex() == 0);
}

void BaseHomeScene::setVolumeOn(bool on) {
    // Stored first, because applyStoredVolume takes no argument and reads the options afresh.
    PlayerOptions::game().setSoundOn(on);
    applyStoredVolume();
}

bool BaseHomeScene::isVolumeOn() { return PlayerOptions::game().isSoundOn(); }

void BaseHomeScene::applyStoredVolume() {
    // One copy serves both volumes, so they come from the same state of the options.
    const PlayerOptions options = PlayerOptions::game();
    auto& audio = engine::AudioEngine::getInstance();
    audio.setBackgroundMusicVolume(options.musicVolume());
    audio.setEffectsVolume(options.effectsVolume());
}

void BaseHomeScene::openOptions() {
    // openPopup can track one popup; a second would replace the first there and put it out of
    // reach of the back key.
    if (openPopup) return;
    engine::WeakRef<BaseHomeScene> self(this);
    auto popup = OptionsPopup::create(languageCode, [self] {
        // Forgets the popup, so that the back key and the next openOptions no longer take it for
        // open.
        if (BaseHomeScene* scene = self.get()) scene->openPopup = nullptr;
    });
    addChild(popup, kOptionsPopupZ);
    openPopup = popup.get();
}

// Stops the timers, actions and event listeners registered for this node. Each call needs a
// releaseAfterDialog on the same node, or it stays frozen.
void BaseHomeScene::holdForDialog(engine::Node* scene) {
    auto& director = engine::Director::getInstance();
    director.getScheduler().pauseTarget(scene);
    director.getActionManager().pauseTarget(scene);
    director.getEventDispatcher().pauseEventListenersForTarget(scene);
}

void BaseHomeScene::releaseAfterDialog(engine::Node* scene) {
    auto& director = engine::Director::getInstance();
    director.getScheduler().resumeTarget(scene);
    director.getActionManager().resumeTarget(scene);
    director.getEventDispatcher().resumeEventListenersForTarget(scene);
}

void BaseHomeScene::infoCloseButtonHandler(engine::Ref*) {
    PopupTopLayer* popup = openPopup.get();
    // With no popup open, clickable is left untouched too.
    if (!popup) return;
    // Removal may free the popup, so `popup` must not be used after this line.
    popup->removeFromParentAndCleanup(true);
    openPopup = nullptr;
    clickable = true;
}

void BaseHomeScene::backClicked() {
    // An open popup uses up the key press; the quit popup comes only when there is none.
    if (openPopup) {
        infoCloseButtonHandler(nullptr);
        return;
    }
    auto popup = PromoSystem::system()->creatQuitPopup(bgScaleX, [this](engine::Ref* s) { infoCloseButtonHandler(s); });
    if (!popup) return;
    addChild(popup, kQuitPopupZ);
    // Only a PopupTopLayer can be tracked: for another type the cast gives null, and
    // infoCloseButtonHandler would find nothing to close.
    openPopup = dynamic_cast<PopupTopLayer*>(popup.get());
}

void BaseHomeScene::onKeyReleased(engine::KeyCode key) {
    if (key == engine::KeyCode::Back) backClicked();
}

void BaseHomeScene::addListener(engine::EventListener* listener) {
    input().addEventListenerWithSceneGraphPriority(listener, this);
    // Kept so that onExit can remove it; a listener registered around this method would be missed
    // there.
    listeners.emplace_back(listener);
}

void BaseHomeScene::listenForBackKey() {
    auto keys = engine::EventListenerKeyboard::create();
    // Calls the virtual method, so a subclass such as HomeScene gets keys besides back without a
    // listener of its own.
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    addListener(keys);
}

}  // namespace nubo
