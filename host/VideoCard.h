// The desktop's rewarded video: a card over the game, in the game's popup art, that counts down a few
// seconds, with a ribbon title, a big number, the level's time bar filling up and a close button. It runs on frame time
// only (its update's dt), so a paused frame loop pauses it too, and it swallows every touch while it is shown.
//
// It ends once: when the countdown runs out (watched) or when the close button is pressed (not
// watched). It leaves the screen first and then tells its owner, so the answer may show another card.
// A card taken off the screen in any other way (the director's reset) ends without an answer.
#pragma once

#include <functional>

#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

namespace nubo {

class VideoCard : public engine::Layer {
public:
    using EndHandler = std::function<void(bool watched)>;

    static constexpr float kDefaultSeconds = 5.0f;

    static engine::RefPtr<VideoCard> create(float seconds, EndHandler onEnd);

    void onEnter() override;
    void update(float dt) override;

    // The close button's answer: ends the card as not watched.
    void close();

    // What the card shows, for tests and screenshots.
    float getSecondsLeft() const;
    const engine::Label* getCountLabel() const { return count_.get(); }
    // The fraction of the countdown already done, 0 to 1 (the bar's fill).
    float getProgress() const;
    // The bar's fill, the level's time bar: its full width in the trough scaled across by the progress.
    const engine::Sprite* getBarFill() const { return barFill_.get(); }
    // The fill's horizontal scale when the countdown is done (the bar across the whole trough).
    float getFullBarScale() const { return fullBarScale_; }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    bool hasEnded() const { return ended_; }

protected:
    VideoCard(float seconds, EndHandler onEnd);

private:
    void build();
    void buildCloseButton(const engine::Vec2& centre);
    void refresh();
    void end(bool watched);

    float seconds_;
    double elapsed_ = 0.0;
    bool ended_ = false;
    EndHandler onEnd_;
    engine::RefPtr<engine::Label> count_;
    engine::RefPtr<engine::Sprite> barFill_;
    float fullBarScale_ = 1.0f;
    engine::RefPtr<engine::MenuItemSprite> closeButton_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> swallow_;
};

}  // namespace nubo
