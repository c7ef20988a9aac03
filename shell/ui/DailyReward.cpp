// The daily gift: the server-time check, the key-value records and the gift dialog.
#include "shell/ui/DailyReward.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TransitionScene.h"
#include "engine/UserDefault.h"
#include "online/GatewayApi.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "shell/ui/PopupTopLayer.h"
#include "store/PlayerOptions.h"
#include "store/UserData.h"

namespace nubo {

namespace {

// A body is outside input: only its start goes to the log.
constexpr size_t kLoggedBodyChars = 120;
constexpr const char* kDialogKey = "DailyReward.dialog";

engine::RefPtr<DailyReward>& gameInstance() {
    static engine::RefPtr<DailyReward> instance;
    return instance;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

DailyReward* DailyReward::system() {
    auto& instance = gameInstance();
    if (!instance) {
        instance = engine::makeRef<DailyReward>(engine::UserDefault::getInstance(), engine::HttpClient::getInstance());
        instance->initDailySystem();
    }
    return instance.get();
}

void DailyReward::resetSystem() { gameInstance().reset(); }

void DailyReward::setSystem(engine::RefPtr<DailyReward> instance) { gameInstance() = std::move(instance); }

DailyReward::DailyReward(engine::UserDefault& store, engine::HttpClient& http) : store_(store), http_(http) {}

void DailyReward::initDailySystem() {
    popup_.reset();
    gift_ = 0;
    getCurrentTime();
}

void DailyReward::getCurrentTime() {
    state_ = State::Waiting;
    engine::RefPtr<DailyReward> self(this);  // the reply may come after the game dropped its instance
    http_.get(GatewayApi::url(GatewayApi::serverTime()), "DailyReward",
              [self](const engine::HttpResponse& response) { self->onRequestCompleted(response); });
}

std::optional<int64_t> DailyReward::parseServerTime(const std::string& body) {
    size_t begin = 0;
    size_t end = body.size();
    while (begin < end && isBlank(body[begin])) ++begin;
    while (end > begin && isBlank(body[end - 1])) --end;
    if (begin == end || end - begin > 10) return std::nullopt;  // INT_MAX has 10 digits
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(body[i]))) return std::nullopt;
        value = value * 10 + (body[i] - '0');
    }
    if (value > INT_MAX) return std::nullopt;
    return value;
}

bool DailyReward::isGiftDue(int64_t now, int64_t lastGiftTime) { return now - lastGiftTime >= kSecondsBetweenGifts; }

void DailyReward::onRequestCompleted(const engine::HttpResponse& response) {
    engine::logDebug("DailyReward::onRequestCompleted data %s", engine::escapeForLog(response.body, kLoggedBodyChars).c_str());
    state_ = State::Done;
    if (!response.succeed) return;
    std::optional<int64_t> now = parseServerTime(response.body);
    if (!now) {
        engine::log("DailyReward: the server time is not a number; no gift");
        return;
    }
    int64_t lastGift = std::max<int64_t>(store_.getIntegerForKey(kTimeKey, 0), UserData::getGiftTime());
    if (!isGiftDue(*now, lastGift)) return;
    giveWhenSceneSettles(*now);
}

void DailyReward::giveWhenSceneSettles(int64_t now) {
    // The reply often lands while the scene that asked is still on its way in (or fading in): a dialog
    // dropped on the outgoing scene would vanish with it, and the day's gems with it. Timers run after
    // the frame's scene changes, so a settled scene there is the one the player will see.
    state_ = State::Waiting;
    engine::RefPtr<DailyReward> self(this);
    engine::Director::getInstance().getScheduler().schedule(
        [self, now](float) {
            engine::Scene* scene = engine::Director::getInstance().getRunningScene();
            if (!scene || !scene->isRunning() || dynamic_cast<engine::TransitionFade*>(scene)) return;
            // Pausing the scene mid-turn would leave its tiles frozen edge-on behind the dialog.
            if (auto* base = dynamic_cast<BaseHomeScene*>(scene); base && !base->isSettledForDialog()) return;
            engine::RefPtr<DailyReward> keep = self;  // unscheduling drops this callback
            engine::Director::getInstance().getScheduler().unschedule(kDialogKey, keep.get());
            keep->grantGift(now);
            keep->showGiftDialog();
        },
        this, 0.0f, engine::Scheduler::kRepeatForever, 0.0f, false, kDialogKey);
}

void DailyReward::grantGift(int64_t now) {
    gift_ = static_cast<int>(lrand48() % 3) + 1;
    store_.setIntegerForKey(kTimeKey, static_cast<int>(now));
    store_.setIntegerForKey(kGiftTotalKey, store_.getIntegerForKey(kGiftTotalKey, 0) + gift_);
    if (!store_.flush()) engine::log("DailyReward: the gift time could not be saved");
    UserData::setGiftTime(static_cast<int>(now));
    UserData::save();
}

void DailyReward::showGiftDialog() {
    using namespace engine;
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) return;
    BaseHomeScene::holdForDialog(scene);
    pausedScene_ = scene;

    auto layer = PopupTopLayer::create(Color4B(0, 0, 0, 200));
    layer->setName("daily-gift");
    layer->setPosition(0, 0);
    scene->addChild(layer, 100);
    popup_ = layer.get();

    auto dialog = Sprite::createWithSpriteFrameName("dailog daily gift.png");
    dialog->setAnchorPoint({0.5f, 0.5f});
    layer->addChild(dialog, 0, 100);
    const Size& size = dialog->getContentSize();
    float w = size.width;
    float h = size.height;
    auto you = Sprite::createWithSpriteFrameName("you.png");
    you->setPosition(w / 2, h / 2);
    dialog->addChild(you);
    auto gem = Sprite::createWithSpriteFrameName("gem.png");
    gem->setPosition(w / 2 + 50, h / 2);
    dialog->addChild(gem);
    auto count = Label::createWithTTF(std::to_string(gift_), "SKRANJI-BOLD.TTF", 48);
    count->setName("gift");
    count->setTextColor(Color4B::WHITE);
    count->setAnchorPoint({0.5f, 0.5f});
    count->setPosition(w / 2 - 9.5f, h / 2);
    dialog->addChild(count);

    WeakRef<DailyReward> self(this);
    auto close = MenuItemSpriteScale::create(
        "pop-pause-play.png", 0.95f,
        [self](Ref* sender) {
            if (DailyReward* reward = self.get()) reward->closeGiftDialog(sender);
        },
        true);
    close->setName("close");
    close->setPosition(w - 60, h - 60);
    close->setScale(0.75f);
    auto menu = Menu::create({close.get()});
    menu->setPosition(0, 0);
    dialog->addChild(menu, 2);

    // It drops in from above the screen and bounces to rest in the middle.
    Size visible = Director::getInstance().getVisibleSize();
    // (With reduced motion it is simply there: its taps are never a run's, so nothing waits on it.)
    if (PlayerOptions::game().isReducedMotion()) {
        dialog->setPosition(visible.width / 2, visible.height / 2);
    } else {
        dialog->setPosition(visible.width / 2, visible.height * 1.5f);
        dialog->runAction(EaseBounceOut::create(MoveBy::create(1.0f, {0, -visible.height})));
    }
    state_ = State::Showing;
}

void DailyReward::closeGiftDialog(engine::Ref* /*sender*/) {
    if (engine::Node* scene = pausedScene_.get()) BaseHomeScene::releaseAfterDialog(scene);
    pausedScene_.reset();
    if (engine::Node* popup = popup_.get()) popup->removeFromParentAndCleanup(true);
    popup_.reset();
    state_ = State::Done;
    engine::NotificationCenter::getInstance().postNotification(kNotification, engine::Value(gift_));
}

}  // namespace nubo
