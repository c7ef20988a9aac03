// What a press of each paid item leads to, by balance, use count and the board's switch.
#include <gtest/gtest.h>

#include "play/ItemRules.h"

namespace {

using nubo::ItemRules;
using Item = ItemRules::Item;
using Outcome = ItemRules::Outcome;

TEST(ItemRulesTest, CostsAndLastUses) {
    struct Case {
        Item item;
        int cost;
        int lastUse;  // the use after which the button goes off (1-based)
    };
    for (const Case& c : {Case{Item::Boom, 1, 5}, Case{Item::Refresh, 1, 3}, Case{Item::Clock, 5, 1}}) {
        const ItemRules::Rule& rule = ItemRules::rule(c.item);
        EXPECT_EQ(rule.need, c.cost);
        EXPECT_EQ(rule.cost, c.cost);
        for (int use = 1; use <= c.lastUse; ++use) {
            ItemRules::Decision d = ItemRules::decide(c.item, true, c.cost, use - 1);
            EXPECT_EQ(d.outcome, Outcome::Use);
            EXPECT_EQ(d.disableButton, use == c.lastUse) << use;
        }
    }
}

TEST(ItemRulesTest, TooFewGemsOpenTheShopAndASwitchedOffBarDoesNothing) {
    EXPECT_EQ(ItemRules::decide(Item::Clock, true, 4, 0).outcome, Outcome::OpenShop);
    EXPECT_EQ(ItemRules::decide(Item::Clock, true, 5, 0).outcome, Outcome::Use);
    EXPECT_EQ(ItemRules::decide(Item::Boom, true, 0, 0).outcome, Outcome::OpenShop);
    EXPECT_EQ(ItemRules::decide(Item::Refresh, true, 0, 0).outcome, Outcome::OpenShop);
    // The switch is tested before the balance: no shop while tiles move.
    EXPECT_EQ(ItemRules::decide(Item::Boom, false, 0, 0).outcome, Outcome::Blocked);
    EXPECT_EQ(ItemRules::decide(Item::Clock, false, 50, 0).outcome, Outcome::Blocked);
}

}  // namespace
