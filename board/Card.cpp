// The tile sprite.
#include "board/Card.h"

#include <cstdio>

#include "board/DrawPath.h"
#include "board/MapNubo.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"
#include "store/PlayerOptions.h"

namespace nubo {

namespace {

constexpr int kMoveTag = 0x4d4f;  // the running moveTo
constexpr int kFlipTag = 0x464c;  // the running flipCard

}  // namespace

engine::RefPtr<Card> Card::create() { return engine::RefPtr<Card>(new Card()); }

Card::Card() = default;
Card::~Card() = default;

std::string Card::frameName(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

void Card::setMap(MapNubo* board) { board_ = board; }

bool Card::initWithType(int kind, int style, int blocking) {
    kind_ = kind;
    style_ = style;
    blocking_ = blocking;
    const bool shown = initWithSpriteFrameName(frameName("glimmet-bg-icon-%d.png", style));
    selectedOverlay_ = engine::Sprite::createWithSpriteFrameName("glimmet1-selected.png");
    selectedOverlay_->setVisible(false);
    addChild(selectedOverlay_);
    return shown;
}

void Card::initWithSize(const engine::Size& cellSize, int) {
    const engine::Size content = getContentSize();
    if (content.width <= 0 || content.height <= 0) {
        // A blank tile still takes a whole cell, so it can be seen missing and tapped.
        setContentSize(cellSize);
    }
    const engine::Size size = getContentSize();
    if (selectedOverlay_) selectedOverlay_->setPosition(size.width / 2, size.height / 2);
    icon_ = engine::Sprite::createWithSpriteFrameName(frameName("item%d.png", kind_));
    icon_->setPosition(size.width / 2 - 4, size.height / 2 + 2);
    icon_->setScale(0.8f);
    icon_->setVisible(false);
    addChild(icon_, 1, kIconName);
    cellScale_ = {cellSize.width / size.width, cellSize.height / size.height};
    setScale(cellScale_.x, cellScale_.y);
}

bool Card::isClick(const engine::Touch* touch) const { return touch && isClick(touch->getLocation()); }

bool Card::isClick(const engine::Vec2& location) const {
    // In the parent's space the tile is its unturned box, so a tile seen edge-on still takes its taps.
    const engine::Vec2 p = getParent() ? getParent()->convertToNodeSpace(location) : location;
    return getBoundingBox().containsPoint(p);
}

// The selected tile's face is tinted amber, dark enough to stand 3:1 against a white face (so it is
// seen in greyscale too), and the golden ring of the overlay frames it.
const engine::Color3B Card::kSelectedTint{190, 80, 0};

void Card::select() {
    if (selectedOverlay_) selectedOverlay_->setVisible(true);
    setColor(kSelectedTint);
}

void Card::unSelect() {
    if (selectedOverlay_) selectedOverlay_->setVisible(false);
    setColor(engine::Color3B::WHITE);
}

bool Card::isSelected() const { return selectedOverlay_ && selectedOverlay_->isVisible(); }

bool Card::isPictureShown() const { return icon_ && icon_->isVisible(); }

bool Card::placement(int x, int y, engine::Vec2& position, int& z) const {
    const MapNubo* board = board_.get();
    if (!board) return false;
    position = createPositionFromMap(static_cast<float>(x), static_cast<float>(y), board->getCellSize(),
                                     board->getRows());
    z = board->getRows() * y + x;
    return true;
}

void Card::beginBusy() {
    ++busy_;
    state_ = kBusy;
}

void Card::endBusy() {
    if (busy_ > 0) --busy_;
    state_ = busy_ > 0 ? kBusy : kIdle;
}

bool Card::stopTagged(int tag) {
    if (!getActionByTag(tag)) return false;
    stopActionByTag(tag);
    return true;
}

void Card::moveTo(int x, int y) {
    engine::Vec2 target;
    int z = 0;
    if (!placement(x, y, target, z)) {
        engine::log("Card: moveTo(%d, %d) without a board", x, y);
        return;
    }
    if (stopTagged(kMoveTag)) endBusy();
    beginBusy();
    x_ = x;
    y_ = y;
    setLocalZOrder(z);
    engine::WeakRef<Card> self(this);
    // Reduced motion: the tile is there at once, but busy just as long, so the board takes taps again
    // at the same moment and a run plays the same either way.
    engine::RefPtr<engine::FiniteTimeAction> travel;
    if (PlayerOptions::game().isReducedMotion()) {
        setPosition(target);
        travel = engine::RefPtr<engine::FiniteTimeAction>(engine::DelayTime::create(kMoveTime));
    } else {
        travel = engine::RefPtr<engine::FiniteTimeAction>(engine::MoveTo::create(kMoveTime, target));
    }
    auto move = engine::Sequence::create({travel, engine::CallFunc::create([self] {
                                              if (Card* card = self.get()) card->moveToFinish();
                                          })});
    move->setTag(kMoveTag);
    runAction(move);
}

void Card::moveToFinish() { endBusy(); }

void Card::placeAt(int x, int y) {
    engine::Vec2 position;
    int z = 0;
    x_ = x;
    y_ = y;
    if (!placement(x, y, position, z)) return;
    if (stopTagged(kMoveTag)) endBusy();
    setPosition(position);
    setLocalZOrder(z);
}

void Card::flipCard(bool faceUp, float duration) {
    if (stopTagged(kFlipTag)) endBusy();
    beginBusy();
    faceDown_ = !faceUp;
    setTurnAngle(0);
    engine::WeakRef<Card> self(this);
    engine::RefPtr<engine::Sequence> turn;
    if (PlayerOptions::game().isReducedMotion()) {
        // Face up (or down) at once, busy for the turn's time all the same (see moveTo).
        if (icon_) icon_->setVisible(faceUp);
        turn = engine::Sequence::create({
            engine::DelayTime::create(duration),
            engine::CallFunc::create([self] {
                if (Card* card = self.get()) card->moveToFinish();
            }),
        });
    } else {
        turn = engine::Sequence::create({
            engine::OrbitTurn::create(duration / 2, 1, 0, 0, 90, 0, 0),
            engine::CallFunc::create([self, faceUp] {
                if (Card* card = self.get(); card && card->icon_) card->icon_->setVisible(faceUp);
            }),
            engine::OrbitTurn::create(duration / 2, 1, 0, 270, 90, 0, 0),
            engine::CallFunc::create([self] {
                if (Card* card = self.get()) card->moveToFinish();
            }),
        });
    }
    turn->setTag(kFlipTag);
    runAction(turn);
}

}  // namespace nubo
