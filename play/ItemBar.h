// The column of item buttons down the play screen's left edge (bomb, clock, refresh, help) and the
// pause button in the top right corner, in one menu on the scene's base layer.
#pragma once

#include <functional>

#include "engine/MenuItem.h"
#include "engine/Ref.h"

namespace engine {
class Node;
}  // namespace engine

namespace nubo {

class ItemBar {
public:
    using Callback = engine::MenuItem::Callback;
    struct Handlers {
        Callback boom, clock, refresh, help, pause;
    };

    void build(engine::Node* parent, const engine::Size& visible, Handlers handlers);

    engine::MenuItem* boomButton() const { return boom_.get(); }
    engine::MenuItem* clockButton() const { return clock_.get(); }
    engine::MenuItem* refreshButton() const { return refresh_.get(); }
    engine::MenuItem* helpButton() const { return help_.get(); }
    engine::MenuItem* pauseButton() const { return pause_.get(); }
    // The bomb button's width: the board keeps this much room on the left.
    float boomWidth() const;

private:
    engine::WeakRef<engine::MenuItem> boom_;
    engine::WeakRef<engine::MenuItem> clock_;
    engine::WeakRef<engine::MenuItem> refresh_;
    engine::WeakRef<engine::MenuItem> help_;
    engine::WeakRef<engine::MenuItem> pause_;
};

}  // namespace nubo
