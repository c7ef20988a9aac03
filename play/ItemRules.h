// The three paid items of the play screen: what each needs and costs, how often it may be used in one
// level, its sound and tracking event, and the decision a press leads to.
#pragma once

namespace nubo {

class ItemRules {
public:
    enum class Item { Boom, Clock, Refresh };

    struct Rule {
        int need;            // gems the balance must hold
        int cost;            // gems spent
        int limit;           // the button goes off once the use count exceeds this
        const char* sound;   // effect name, without ".mp3"
        const char* event;   // tracking event, sent with kTrackAction
    };

    // What a press does.
    enum class Outcome {
        Blocked,   // items are switched off while tiles move: nothing happens, nothing is spent
        OpenShop,  // too few gems: the shop opens, nothing is counted or spent
        Use,       // the item works
    };

    struct Decision {
        Outcome outcome = Outcome::Blocked;
        bool disableButton = false;  // with Use: this was the item's last use in the level
    };

    static constexpr const char* kTrackAction = "Click  Android";

    static const Rule& rule(Item item);
    // usesBefore: the item's use count in this level before the press.
    static Decision decide(Item item, bool itemsEnabled, int live, int usesBefore);
};

}  // namespace nubo
