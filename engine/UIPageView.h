// Horizontal pages (layouts the size of the view) that the player swipes between.
//
// A drag of more than a few points scrolls the pages with the finger (a drag that began on a button in
// a page takes the touch from the button, which reports CANCELED). On release the view snaps to the
// nearest page, or to the next page in the swipe's direction when the swipe was a quick flick, over
// the auto-scroll time. Every time it comes to rest on a page it raises TURNING once: after a swipe,
// after scrollToPage and after a jump (setCurrentPageIndex), also when the page is the one already
// shown. Animation and the event run from the view's per-frame update (dt), so nothing moves and no
// event comes while the view is off stage; a scroll asked for before it enters runs once it does.
#pragma once

#include <functional>
#include <vector>

#include "engine/UILayout.h"

namespace engine::ui {

class PageView : public Layout {
public:
    enum class EventType { TURNING };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static RefPtr<PageView> create();

    void addPage(Layout* page);
    // index beyond the end appends.
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<RefPtr<Layout>>& getPages() const { return pages_; }
    Layout* getPage(int index) const;
    int getPageCount() const { return static_cast<int>(pages_.size()); }

    // The page shown, or the one being scrolled to; -1 without pages.
    int getCurrentPageIndex() const { return current_; }
    // Scrolls to the page (clamped to the pages there are) over the auto-scroll time, or over seconds.
    void scrollToPage(int index);
    void scrollToPage(int index, float seconds);
    // Shows the page at once (TURNING comes with the next frame).
    void setCurrentPageIndex(int index);
    void setAutoScrollDuration(float seconds) { autoScrollDuration_ = seconds; }
    float getAutoScrollDuration() const { return autoScrollDuration_; }
    bool isAutoScrolling() const { return scrolling_; }
    bool isDragging() const { return dragging_; }
    // How far the pages are scrolled, in points (page i rests at i times the view's width).
    float getScrollOffset() const;

    void addEventListener(Callback callback) { callback_ = std::move(callback); }

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void update(float dt) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    PageView();
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    void handlePress(Touch* touch);
    void handleMove(Touch* touch, Widget* sender);
    void handleRelease(Touch* touch, bool allowFlick);
    int releaseTarget(bool allowFlick) const;
    void placePages();
    void restAtCurrentPage();
    void setScrollOffset(float offset);
    float maxOffset() const;
    void fireTurning();

    RefPtr<Node> container_;  // holds the pages side by side; moves by -offset
    std::vector<RefPtr<Layout>> pages_;
    Callback callback_;
    int current_ = -1;
    float autoScrollDuration_ = 0.3f;

    double clock_ = 0.0;  // sum of the frame steps seen, for the flick test
    // The touch being followed.
    bool pressed_ = false;
    bool dragging_ = false;
    int touchId_ = -1;
    Vec2 touchStart_;
    float offsetAtPress_ = 0.0f;
    double pressTime_ = 0.0;
    // The scroll to a page.
    bool scrolling_ = false;
    float scrollFrom_ = 0.0f;
    float scrollTo_ = 0.0f;
    float scrollElapsed_ = 0.0f;
    float scrollDuration_ = 0.0f;
    bool turnPending_ = false;  // a jump came to rest; TURNING goes out next frame
};

}  // namespace engine::ui
