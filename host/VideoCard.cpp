// The countdown card's layout and clock.
#include "host/VideoCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "host/CardStyle.h"

namespace nubo {

namespace {
constexpr engine::Size kPanel{560, 320};
constexpr float kTitleSize = 34;
constexpr float kCountSize = 110;
constexpr float kHintSize = 20;
constexpr engine::Size kBar{440, 20};
constexpr float kCloseSide = 48;
constexpr float kMargin = 14;
}  // namespace

engine::RefPtr<VideoCard> VideoCard::create(float seconds, EndHandler onEnd) {
    engine::RefPtr<VideoCard> card(new VideoCard(seconds, std::move(onEnd)));
    card->build();
    return card;
}

VideoCard::VideoCard(float seconds, EndHandler onEnd) : seconds_(std::max(seconds, 0.0f)), onEnd_(std::move(onEnd)) {}

void VideoCard::build() {
    auto panel = CardStyle::addTitledPanel(this, kPanel, "Rewarded video", kTitleSize);

    count_ = CardStyle::text("", kCountSize, CardStyle::BAR_FILL);
    count_->setPosition(kPanel.width / 2, kPanel.height / 2 + 4);
    panel->addChild(count_);

    const engine::Vec2 barOrigin{(kPanel.width - kBar.width) / 2, 64};
    auto barBack = engine::LayerColor::create(CardStyle::BAR_BACK, kBar.width, kBar.height);
    barBack->setPosition(barOrigin);
    panel->addChild(barBack);
    barFill_ = engine::LayerColor::create(CardStyle::BAR_FILL, kBar.width, kBar.height);
    barFill_->setPosition(barOrigin);
    panel->addChild(barFill_);

    auto hint = CardStyle::text("Watch to the end for the reward", kHintSize, CardStyle::SOFT_TEXT);
    hint->setPosition(kPanel.width / 2, 34);
    panel->addChild(hint);

    buildCloseButton({kPanel.width, kPanel.height});
    panel->addChild(engine::Menu::create({closeButton_.get()}), 2);
    refresh();
}

void VideoCard::buildCloseButton(const engine::Vec2& topRight) {
    engine::WeakRef<VideoCard> self(this);
    closeButton_ = CardStyle::closeButton(kCloseSide, [self](engine::Ref*) {
        if (VideoCard* card = self.get()) card->close();
    });
    closeButton_->setPosition(topRight.x - kCloseSide - kMargin, topRight.y - kCloseSide - kMargin);
}

void VideoCard::onEnter() {
    engine::Layer::onEnter();
    scheduleUpdate();
    if (!swallow_ || !swallow_->isRegistered()) {
        // The game under the card must not be played while it is up.
        swallow_ = engine::EventListenerTouchOneByOne::create();
        swallow_->setSwallowTouches(true);
        swallow_->onTouchBegan = [](engine::Touch*) { return true; };
        engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(swallow_, this);
    }
}

void VideoCard::update(float dt) {
    if (ended_) return;
    elapsed_ += dt;
    if (elapsed_ >= seconds_) {
        end(true);
        return;
    }
    refresh();
}

void VideoCard::close() { end(false); }

float VideoCard::getSecondsLeft() const { return static_cast<float>(std::max(0.0, seconds_ - elapsed_)); }

float VideoCard::getProgress() const {
    if (seconds_ <= 0) return 1.0f;
    return static_cast<float>(std::clamp(elapsed_ / seconds_, 0.0, 1.0));
}

void VideoCard::refresh() {
    const int shown = std::max(1, static_cast<int>(std::ceil(getSecondsLeft())));
    const std::string text = std::to_string(shown);
    if (count_->getString() != text) count_->setString(text);  // a new text is drawn afresh
    barFill_->setScaleX(getProgress());
}

void VideoCard::end(bool watched) {
    if (ended_) return;
    ended_ = true;
    unscheduleUpdate();
    engine::RefPtr<VideoCard> keep(this);
    EndHandler handler = std::move(onEnd_);
    onEnd_ = nullptr;
    removeFromParent();
    if (handler) handler(watched);
}

}  // namespace nubo
