// What the board node needs from the scene that plays it (the play scene implements it): the report of
// each removed pair, the switch for the item bar while tiles move, and the node that shows the combo
// indicator.
#pragma once

namespace engine {
class Node;
}

namespace nubo {

class BoardOwner {
public:
    virtual ~BoardOwner() = default;
    // After each removed pair, once both tiles have left the model; combo is 1..5.
    virtual void onKillNubo(int combo) = 0;
    // false when a shift or flip starts, true again once every tile is idle.
    virtual void enableUseItemInGame(bool enable) = 0;
    // The node the board adds its combo ring to (local z-order 2): the play scene itself.
    virtual engine::Node* comboDisplayParent() = 0;
};

}  // namespace nubo
