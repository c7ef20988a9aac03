// Moving the keyboard focus between buttons and pressing the focused one.
#include "engine/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/UIButton.h"

namespace engine {

namespace {

// Finds the buttons a player could press under a node, puts them in reading order and keeps the
// focus among them. move() and getFocused() gather that list anew instead of storing it, so a
// button that was hidden, disabled or scrolled away no longer counts as focused at the next key.
// The focus and its frame are weak references, and focus() clears the old pair through hide()
// before it marks a new button. press() goes through getFocused() to pressButton(), which tests
// the button once more.
constexpr float kRowTolerance = 24;  // points: centres closer in height than this share a reading row
constexpr int kFrameZ = 1000;

Vec2 centreOf(const Node* item) {
    const Size& s = item->getContentSize();
    return item->convertToWorldSpace({s.width / 2, s.height / 2});
}

bool shownAndRunning(const Node* node) {
    // A node's own visible flag says nothing about its parents, so the whole chain up to the root
    // is checked.
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return node->isRunning();
}

// On the screen and not clipped away: a button on a page scrolled off, or cut by a clipping layout,
// cannot be seen, so it takes no focus.
bool onScreen(const Node* item) {
    const Vec2 centre = centreOf(item);
    const Size screen = Director::getInstance().getVisibleSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > screen.width || centre.y > screen.height) return false;
    return ui::Widget::isShownThroughClipping(item, centre);
}

bool isButton(const Node* node) {
    return dynamic_cast<const MenuItem*>(node) != nullptr || dynamic_cast<const ui::Button*>(node) != nullptr;
}

void collect(Node* node, std::vector<Node*>& out) {
    // A hidden node ends the walk here, which skips its whole subtree.
    if (!node->isVisible()) return;
    if (isButton(node)) {
        if (KeyboardFocus::isPressable(node)) out.push_back(node);
        return;  // a button's children are its pictures
    }
    for (const auto& child : node->getChildren()) collect(child.get(), out);
}

}  // namespace

bool KeyboardFocus::isPressable(Node* node) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) return item->isEnabled() && shownAndRunning(item) && onScreen(item);
    if (auto* button = dynamic_cast<ui::Button*>(node)) return button->isTappable() && onScreen(button);
    return false;
}

std::vector<Node*> KeyboardFocus::pressableItems(Node* root) {
    std::vector<Node*> items;
    if (!root) return items;
    collect(root, items);
    // Rows from the top, each row left to right: centres within kRowTolerance of a row's first (top)
    // item share its row. Rows are fixed before the final sort, so the order is a strict one.
    struct Placed {
        Node* item;
        Vec2 centre;
        int row = 0;
    };
    std::vector<Placed> placed;
    placed.reserve(items.size());
    for (Node* item : items) placed.push_back({item, centreOf(item)});
    // World y grows upwards, so descending y puts the top button first.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
    float rowTop = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        // The distance is taken from the row's first item, not from the previous one, so a
        // slanting line of buttons cannot grow into one endless row. Centres at 300, 280 and 270
        // give rows 0, 0 and 1: 300 - 270 is 30, over the tolerance, though 270 is only 10 below
        // 280.
        if (i == 0 || rowTop - placed[i].centre.y > kRowTolerance) {
            rowTop = placed[i].centre.y;
            placed[i].row = i == 0 ? 0 : placed[i - 1].row + 1;
        } else {
            placed[i].row = placed[i - 1].row;
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.centre.x < b.centre.x;
    });
    for (size_t i = 0; i < placed.size(); ++i) items[i] = placed[i].item;
    return items;
}

Node* KeyboardFocus::focusedIn(const std::vector<Node*>& items) const {
    Node* item = focused_.get();
    return item && std::find(items.begin(), items.end(), item) != items.end() ? item : nullptr;
}

Node* KeyboardFocus::getFocused(Node* root) const {
    if (!focused_.get()) return nullptr;
    return focusedIn(pressableItems(root));
}

bool KeyboardFocus::move(Node* root, KeyCode key, Node* preferred) {
    if (key != KeyCode::Tab && key != KeyCode::Left && key != KeyCode::Right && key != KeyCode::Up &&
        key != KeyCode::Down)
        return false;
    std::vector<Node*> items = pressableItems(root);
    if (items.empty()) return false;
    Node* current = focusedIn(items);
    if (!current) {
        // The preferred button may be hidden, disabled or outside root, so it has to be in the
        // list to be chosen.
        const bool preferredThere = preferred && std::find(items.begin(), items.end(), preferred) != items.end();
        focus(preferredThere ? preferred : items.front());
        return true;
    }
    if (key == KeyCode::Tab) {
        auto it = std::find(items.begin(), items.end(), current);
        focus(++it == items.end() ? items.front() : *it);
        return true;
    }
    const Vec2 from = centreOf(current);
    const Vec2 way = key == KeyCode::Left ? Vec2(-1, 0) : key == KeyCode::Right ? Vec2(1, 0) : key == KeyCode::Up ? Vec2(0, 1) : Vec2(0, -1);
    Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Node* item : items) {
        if (item == current) continue;
        Vec2 d = centreOf(item) - from;
        float along = d.x * way.x + d.y * way.y;
        // Skips buttons behind or level with the current one; the margin of one point absorbs
        // rounding in the centres.
        if (along <= 1) continue;
        float across = std::fabs(d.x * way.y - d.y * way.x);
        // Sideways distance counts double, so a button nearly in line beats a closer one off to
        // the side. For Right, an offset of (100, 10) scores 120 and wins over (60, 40), which
        // scores 140.
        float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = item;
        }
    }
    if (best) focus(best);
    return true;
}

bool KeyboardFocus::press(Node* root) {
    Node* item = getFocused(root);
    return item && pressButton(item);
}

bool KeyboardFocus::pressButton(Node* button) {
    if (!isPressable(button)) return false;
    RefPtr<Node> keep(button);  // the callback may take the button's screen away
    if (auto* menuItem = dynamic_cast<MenuItem*>(button)) {
        menuItem->activate();
        return true;
    }
    // The static cast holds because isPressable() accepts menu items and ui::Button alone, and
    // menu items returned above.
    return static_cast<ui::Button*>(button)->tapAtCentre();
}

void KeyboardFocus::hide() {
    if (ui::FocusFrame* frame = frame_.get()) frame->removeFromParentAndCleanup(true);
    frame_ = nullptr;
    focused_ = nullptr;
}

void KeyboardFocus::focus(Node* item) {
    // Must come before focused_ is set, as hide() clears it.
    hide();
    focused_ = item;
    auto frame = ui::FocusFrame::create();
    const Size& s = item->getContentSize();
    frame->setFramedSize(s);
    frame->setPosition(s.width / 2, s.height / 2);
    item->addChild(frame, kFrameZ);
    frame_ = frame.get();
}

}  // namespace engine
