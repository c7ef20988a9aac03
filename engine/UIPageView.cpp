/*
 * Lays pages side by side in one container and shows one of them by moving that container to minus
 * the scroll offset. Touches on the view and touches passed on by its children end in the same
 * press, move and release handlers, and a release that needs settling starts a scroll. The
 * per-frame update then advances that scroll and raises the event. Every change to the pages or
 * the size goes through restAtCurrentPage, which ends a running scroll or drag so that no stale
 * offset is kept.
 */
#include "engine/UIPageView.h"

#include <algorithm>
#include <cmath>

#include "engine/Touch.h"

namespace engine::ui {

namespace {
constexpr float kDragThreshold = 10.0f;  // points the finger moves before the pages follow it
constexpr double kFlickTime = 0.3;       // a release this soon after the press ...
constexpr float kFlickDistance = 30.0f;  // ... after at least this far is a flick to the next page

float easeOutCubic(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}
}  // namespace

RefPtr<PageView> PageView::create() { return RefPtr<PageView>(new PageView()); }

PageView::PageView() : container_(Node::create()) {
    setTouchEnabled(true);
    setClippingEnabled(true);
    addChild(container_);
}

void PageView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();  // again after a cleanup while off stage
}

// --- pages ----------------------------------------------------------------------------------------

void PageView::addPage(Layout* page) { insertPage(page, getPageCount()); }

void PageView::insertPage(Layout* page, int index) {
    // A page already in the list is ignored, so pages_ holds neither nulls nor duplicates.
    if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    // With three pages, index 9 becomes 3 and appends, while -2 becomes 0.
    index = std::clamp(index, 0, getPageCount());
    pages_.insert(pages_.begin() + index, RefPtr<Layout>(page));
    page->setContentSize(getContentSize());
    container_->addChild(page);
    if (current_ < 0) current_ = 0;
    placePages();
    restAtCurrentPage();
}

void PageView::removePage(Layout* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    // Holds the page after the list gives up its reference, so it is still valid for removeChild.
    RefPtr<Layout> keep = *it;
    pages_.erase(it);
    container_->removeChild(keep, true);
    // Removing one of three pages while index 2 is current gives 1; removing the only page gives
    // -1.
    current_ = pages_.empty() ? -1 : std::min(current_, getPageCount() - 1);
    placePages();
    restAtCurrentPage();
}

void PageView::removePageAtIndex(int index) {
    if (Layout* page = getPage(index)) removePage(page);
}

void PageView::removeAllPages() {
    for (auto& page : pages_) container_->removeChild(page, true);
    pages_.clear();
    current_ = -1;
    restAtCurrentPage();
}

Layout* PageView::getPage(int index) const {
    if (index < 0 || index >= getPageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)].get();
}

void PageView::placePages() {
    const Size& size = getContentSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Layout* page = pages_[i].get();
        Vec2 anchor = page->getAnchorPointInPoints();
        // Adds the anchor's distance back, so the page's left edge lands on its slot whatever its
        // anchor. With a width of 320, page 2 with an anchor 160 points in and scale 1 is
        // positioned at 640 + 160 = 800.
        page->setPosition(static_cast<float>(i) * size.width + anchor.x * page->getScaleX(), anchor.y * page->getScaleY());
    }
}

void PageView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    if (!container_) return;  // still being built
    for (auto& page : pages_) page->setContentSize(size);
    placePages();
    restAtCurrentPage();
}

// --- scrolling ------------------------------------------------------------------------------------

float PageView::getScrollOffset() const { return -container_->getPositionX(); }

void PageView::setScrollOffset(float offset) { container_->setPosition(-offset, 0); }

float PageView::maxOffset() const {
    return pages_.empty() ? 0.0f : static_cast<float>(getPageCount() - 1) * getContentSize().width;
}

void PageView::restAtCurrentPage() {
    scrolling_ = false;
    pressed_ = dragging_ = false;
    setScrollOffset(current_ < 0 ? 0.0f : static_cast<float>(current_) * getContentSize().width);
}

void PageView::scrollToPage(int index) { scrollToPage(index, autoScrollDuration_); }

void PageView::scrollToPage(int index, float seconds) {
    if (pages_.empty()) return;
    current_ = std::clamp(index, 0, getPageCount() - 1);
    // A scroll replaces a jump not yet announced, so TURNING comes once, on arrival.
    turnPending_ = false;
    scrollFrom_ = getScrollOffset();
    scrollTo_ = static_cast<float>(current_) * getContentSize().width;
    scrollElapsed_ = 0.0f;
    scrollDuration_ = std::max(seconds, 0.0f);
    scrolling_ = true;
}

void PageView::setCurrentPageIndex(int index) {
    if (pages_.empty()) return;
    current_ = std::clamp(index, 0, getPageCount() - 1);
    restAtCurrentPage();
    // Left for update to announce, so the callback does not run inside the caller's own call, and
    // two jumps within a frame raise one event.
    turnPending_ = true;
}

void PageView::update(float dt) {
    clock_ += dt;
    if (turnPending_) {
        // Cleared before the event, because the callback may jump again and set it for the next
        // frame.
        turnPending_ = false;
        if (current_ >= 0) fireTurning();
    }
    // Tested after the event above, so a scroll started by that callback takes its first step in
    // this same frame.
    if (!scrolling_) return;
    scrollElapsed_ += dt;
    // A duration of zero arrives in one step and is kept out of the division.
    float t = scrollDuration_ <= 0.0f ? 1.0f : std::min(scrollElapsed_ / scrollDuration_, 1.0f);
    // The easing covers most of the way early: at half the time it gives 1 - 0.125 = 0.875, so a
    // scroll from 0 to 320 is already at 280.
    setScrollOffset(scrollFrom_ + (scrollTo_ - scrollFrom_) * easeOutCubic(t));
    if (t < 1.0f) return;
    // Must precede the event; cleared afterwards, it would stop a scroll that the callback had
    // just started.
    scrolling_ = false;
    fireTurning();
}

void PageView::fireTurning() {
    if (!callback_) return;
    // Keeps the view alive if the callback drops the last other reference, and the copy below lets
    // it replace callback_ while it is running.
    RefPtr<PageView> keep(this);
    Callback callback = callback_;
    callback(this, EventType::TURNING);
}

// --- touches --------------------------------------------------------------------------------------

void PageView::handlePress(Touch* touch) {
    if (pressed_) return;  // one finger drives the pages
    scrolling_ = false;    // a touch catches the pages where they are
    pressed_ = true;
    dragging_ = false;
    touchId_ = touch->getId();
    touchStart_ = touch->getLocation();
    // Moves are measured from this offset and touchStart_ together, not step by step, so no error
    // builds up during a drag.
    offsetAtPress_ = getScrollOffset();
    pressTime_ = clock_;
}

void PageView::handleMove(Touch* touch, Widget* sender) {
    if (!pressed_ || touch->getId() != touchId_) return;
    float dx = touch->getLocation().x - touchStart_.x;
    if (!dragging_) {
        if (std::fabs(dx) <= kDragThreshold) return;
        dragging_ = true;
        if (sender && sender != this) sender->cancelTouchForContainer();
    }
    // A finger moving left makes dx negative and the offset larger: from 320, a dx of -50 gives
    // 370. The clamp stops the drag at the first and last page.
    setScrollOffset(std::clamp(offsetAtPress_ - dx, 0.0f, maxOffset()));
}

int PageView::releaseTarget(bool allowFlick) const {
    float width = getContentSize().width;
    // Without a width there is no page to work out, and the divisions below would be by zero.
    if (width <= 0.0f) return current_;
    float moved = getScrollOffset() - offsetAtPress_;
    if (allowFlick && clock_ - pressTime_ <= kFlickTime && std::fabs(moved) >= kFlickDistance) {
        // Counted from the page at the press, not from where the drag ended. With a width of 320,
        // a quick swipe from 320 to 360 goes from page 1 to page 2, while rounding 360 / 320 would
        // go back to page 1.
        int base = static_cast<int>(std::lround(offsetAtPress_ / width));
        // This may be one step outside the list; scrollToPage clamps it.
        return base + (moved > 0 ? 1 : -1);
    }
    return static_cast<int>(std::lround(getScrollOffset() / width));
}

void PageView::handleRelease(Touch* touch, bool allowFlick) {
    if (!pressed_ || touch->getId() != touchId_) return;
    pressed_ = false;
    // A touch that stopped a scroll halfway, or dragged the pages, must bring them to rest on a page.
    bool settled = getScrollOffset() == static_cast<float>(std::max(current_, 0)) * getContentSize().width;
    // A tap on a resting page ends here, with no scroll and no event.
    if (!dragging_ && settled) return;
    dragging_ = false;
    scrollToPage(releaseTarget(allowFlick));
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN: handlePress(touch); break;
        case TouchEventType::MOVED: handleMove(touch, sender); break;
        case TouchEventType::ENDED: handleRelease(touch, true); break;
        // A cancelled touch never counts as a flick; the pages go to the nearest one.
        case TouchEventType::CANCELED: handleRelease(touch, false); break;
    }
}

bool PageView::onTouchBegan(Touch* touch) {
    // A touch the base class refuses must not start a drag.
    if (!Layout::onTouchBegan(touch)) return false;
    handlePress(touch);
    return true;
}

void PageView::onTouchMoved(Touch* touch) {
    Layout::onTouchMoved(touch);
    handleMove(touch, this);
}

void PageView::onTouchEnded(Touch* touch) {
    Layout::onTouchEnded(touch);
    handleRelease(touch, true);
}

void PageView::onTouchCancelled(Touch* touch) {
    Layout::onTouchCancelled(touch);
    handleRelease(touch, false);
}

}  // namespace engine::ui
