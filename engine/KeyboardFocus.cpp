// Moving the keyboard focus between buttons and pressing the focused one.
#include "engine/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kRowTolerance = 24;  // points: centres closer in height than this share a reading row
constexpr int kFrameZ = 1000;

Vec2 centreOf(const MenuItem* item) {
    const Size& s = item->getContentSize();
    return item->convertToWorldSpace({s.width / 2, s.height / 2});
}

bool shownAndRunning(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return node->isRunning();
}

void collect(Node* node, std::vector<MenuItem*>& out) {
    if (!node->isVisible()) return;
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        if (item->isEnabled() && shownAndRunning(item)) out.push_back(item);
        return;  // an item's children are its pictures
    }
    for (const auto& child : node->getChildren()) collect(child.get(), out);
}

}  // namespace

std::vector<MenuItem*> KeyboardFocus::pressableItems(Node* root) {
    std::vector<MenuItem*> items;
    if (!root) return items;
    collect(root, items);
    // Rows from the top, each row left to right: centres within kRowTolerance of a row's first (top)
    // item share its row. Rows are fixed before the final sort, so the order is a strict one.
    struct Placed {
        MenuItem* item;
        Vec2 centre;
        int row = 0;
    };
    std::vector<Placed> placed;
    placed.reserve(items.size());
    for (MenuItem* item : items) placed.push_back({item, centreOf(item)});
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
    float rowTop = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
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

MenuItem* KeyboardFocus::focusedIn(const std::vector<MenuItem*>& items) const {
    MenuItem* item = focused_.get();
    return item && std::find(items.begin(), items.end(), item) != items.end() ? item : nullptr;
}

MenuItem* KeyboardFocus::getFocused(Node* root) const {
    if (!focused_.get()) return nullptr;
    return focusedIn(pressableItems(root));
}

bool KeyboardFocus::move(Node* root, KeyCode key) {
    if (key != KeyCode::Tab && key != KeyCode::Left && key != KeyCode::Right && key != KeyCode::Up &&
        key != KeyCode::Down)
        return false;
    std::vector<MenuItem*> items = pressableItems(root);
    if (items.empty()) return false;
    MenuItem* current = focusedIn(items);
    if (!current) {
        focus(items.front());
        return true;
    }
    if (key == KeyCode::Tab) {
        auto it = std::find(items.begin(), items.end(), current);
        focus(++it == items.end() ? items.front() : *it);
        return true;
    }
    const Vec2 from = centreOf(current);
    const Vec2 way = key == KeyCode::Left ? Vec2(-1, 0) : key == KeyCode::Right ? Vec2(1, 0) : key == KeyCode::Up ? Vec2(0, 1) : Vec2(0, -1);
    MenuItem* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (MenuItem* item : items) {
        if (item == current) continue;
        Vec2 d = centreOf(item) - from;
        float along = d.x * way.x + d.y * way.y;
        if (along <= 1) continue;
        float across = std::fabs(d.x * way.y - d.y * way.x);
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
    MenuItem* item = getFocused(root);
    if (!item) return false;
    RefPtr<MenuItem> keep(item);  // the callback may take the item's screen away
    keep->activate();
    return true;
}

void KeyboardFocus::hide() {
    if (ui::FocusFrame* frame = frame_.get()) frame->removeFromParentAndCleanup(true);
    frame_ = nullptr;
    focused_ = nullptr;
}

void KeyboardFocus::focus(MenuItem* item) {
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
