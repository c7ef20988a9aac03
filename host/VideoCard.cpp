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
// Shows a countdown and reports once how it ended. create() builds the whole layout, onEnter()
// starts the frame updates and the touch blocking, and update() adds up the time in elapsed_, from
// which both the number and the bar are worked out. Running out of time and pressing the close
// button both lead to end(), where ended_ lets only the first of them through.
constexpr float kHintSize = 20;
constexpr float kCountY = 200;   // the number's centre, in the panel's points
constexpr float kTroughY = 112;  // the bar's centre
constexpr float kHintY = 66;
constexpr float kBarInset = 8;  // the bar inside the trough, each side
}  // namespace

engine::RefPtr<VideoCard> VideoCard::create(float seconds, EndHandler onEnd) {
    engine::RefPtr<VideoCard> card(new VideoCard(seconds, std::move(onEnd)));
    card->build();
    return card;
}

VideoCard::VideoCard(float seconds, EndHandler onEnd) : seconds_(std::max(seconds, 0.0f)), onEnd_(std::move(onEnd)) {}

void VideoCard::build() {
    engine::Sprite* panel = CardStyle::addTitledPanel(this, "Rewarded video");
    const engine::Size p = panel->getContentSize();

    // The big number in the game's "READY!" font.
    count_ = engine::Label::createWithBMFont(CardStyle::COUNT_FONT, "", engine::TextHAlignment::CENTER);
    count_->setAnchorPoint({0.5f, 0.5f});
    count_->setPosition(p.width / 2, kCountY);
    panel->addChild(count_);

    // The level's own time bar in a trough, filling from the left as the seconds go.
    auto trough = engine::Sprite::createWithSpriteFrameName(CardStyle::TROUGH_FRAME);
    trough->setPosition(p.width / 2, kTroughY);
    panel->addChild(trough);
    const engine::Size t = trough->getContentSize();
    barFill_ = engine::Sprite::createWithSpriteFrameName(CardStyle::BAR_FRAME);
    barFill_->setAnchorPoint({0, 0.5f});
    barFill_->setPosition(kBarInset, t.height / 2);
    const float barWidth = barFill_->getContentSize().width;
    // The scale that fills the trough between its insets: a trough 216 wide and a bar 100 wide
    // give (216 - 16) / 100 = 2. A bar without width gets 1 instead of a division by zero.
    fullBarScale_ = barWidth > 0 ? (t.width - 2 * kBarInset) / barWidth : 1.0f;
    // The height is only ever shrunk to fit, never stretched.
    barFill_->setScaleY(barFill_->getContentSize().height > 0
                            ? std::min(1.0f, (t.height - 2 * kBarInset) / barFill_->getContentSize().height)
                            : 1.0f);
    trough->addChild(barFill_);

    auto hint = CardStyle::text("Watch to the end for the reward", kHintSize);
    hint->setPosition(p.width / 2, kHintY);
    panel->addChild(hint);

    buildCloseButton(CardStyle::closeButtonPlace(p));
    panel->addChild(engine::Menu::create({closeButton_.get()}), 2);
    // Gives the still empty label its number and the bar its starting width before the first
    // frame.
    refresh();
}

void VideoCard::buildCloseButton(const engine::Vec2& centre) {
    // The card holds the button and the button holds this callback, so a strong reference here
    // would keep the card alive through its own button.
    engine::WeakRef<VideoCard> self(this);
    closeButton_ = CardStyle::closeButton([self](engine::Ref*) {
        if (VideoCard* card = self.get()) card->close();
    });
    closeButton_->setPosition(centre);
}

void VideoCard::onEnter() {
    engine::Layer::onEnter();
    scheduleUpdate();
    // The card can enter more than once; a listener that is still registered is kept, so a second
    // one is not added.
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
    // A countdown of no length, which includes a negative one raised to 0 by the constructor,
    // counts as done and is never divided by.
    if (seconds_ <= 0) return 1.0f;
    return static_cast<float>(std::clamp(elapsed_ / seconds_, 0.0, 1.0));
}

void VideoCard::refresh() {
    // Rounded up and held at 1 or more: 4.2 seconds left shows 5, 0.3 shows 1, and 0 is never
    // shown.
    const int shown = std::max(1, static_cast<int>(std::ceil(getSecondsLeft())));
    const std::string text = std::to_string(shown);
    if (count_->getString() != text) count_->setString(text);  // a new text is drawn afresh
    barFill_->setScaleX(fullBarScale_ * getProgress());
}

void VideoCard::end(bool watched) {
    if (ended_) return;
    ended_ = true;
    unscheduleUpdate();
    // Leaving the parent may drop the last other reference to the card; this one keeps it alive
    // until the handler has returned.
    engine::RefPtr<VideoCard> keep(this);
    EndHandler handler = std::move(onEnd_);
    onEnd_ = nullptr;
    removeFromParent();
    if (handler) handler(watched);
}

}  // namespace nubo
