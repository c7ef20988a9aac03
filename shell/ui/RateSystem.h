// The rate prompt: counts the levels started from the world map and, until the player has chosen to
// rate, asks for a rating on every tenth start after the first ten.
#pragma once

#include <string>

#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"
#include "shell/ui/PopupTopLayer.h"

namespace nubo {

class RateSystem {
public:
    // The instance the game uses, on the engine's key-value store.
    static RateSystem* system();

    explicit RateSystem(engine::UserDefault& store) : store_(store) {}
    virtual ~RateSystem() = default;

    void initRateSystem() {}

    bool isRated();
    int getNumberPlay();
    // Counts one level start and flushes the store.
    void increaseCount();
    // Whether the next level start from the world map shows the rate dialog instead: not rated yet and
    // the count so far a positive multiple of 10.
    bool isSuggestDue();
    // Marks the game as rated for good and opens the store's rating page through the host.
    void showStoreRate();
    // The rate dialog on its modal layer, for the caller to add (z 10). "rate" rates and removes the
    // layer; "later" runs the callback. The text is not shown.
    engine::RefPtr<PopupTopLayer> showSuggestRate(const std::string& text, engine::MenuItem::Callback later);

    static constexpr const char* kRatedKey = "rate_game_orvel";
    static constexpr const char* kCountKey = "rate_game_orvel_check";

private:
    engine::UserDefault& store_;
};

}  // namespace nubo
