/*
 * Checks that a post reaches the observers of its name in the order they registered, and that the
 * list may change from inside a callback. The tests pass addresses of local ints purely as
 * observer identities, which is what removal goes by. Removals count within the running delivery,
 * additions from the next post.
 */
#include <gtest/gtest.h>

#include "engine/NotificationCenter.h"

using engine::NotificationCenter;
using engine::Value;

TEST(NotificationCenterTest, DeliversPayloadInRegistrationOrder) {
    NotificationCenter nc;
    std::vector<std::string> seen;
    int a = 0, b = 0;
    nc.addObserver(&a, "N", [&](const Value& v) { seen.push_back("a" + v.asString()); });
    nc.addObserver(&b, "N", [&](const Value& v) { seen.push_back("b" + v.asString()); });
    nc.addObserver(&b, "Other", [&](const Value&) { seen.push_back("other"); });
    nc.postNotification("N", Value(3));
    nc.postNotification("N", Value(true));
    EXPECT_EQ(seen, (std::vector<std::string>{"a3", "b3", "atrue", "btrue"}));
}

TEST(NotificationCenterTest, RemovalDuringDeliveryTakesEffectAtOnce) {
    NotificationCenter nc;
    int first = 0, second = 0, late = 0;
    int calls1 = 0, calls2 = 0, callsLate = 0;
    nc.addObserver(&first, "N", [&](const Value&) {
        ++calls1;
        // The callback goes on using its captures after this line, so the callable has to stay
        // alive until it returns.
        nc.removeAllObservers(&first);   // itself
        nc.removeObserver(&second, "N");  // one not yet called in this delivery
        nc.addObserver(&late, "N", [&](const Value&) { ++callsLate; });
    });
    nc.addObserver(&second, "N", [&](const Value&) { ++calls2; });
    nc.postNotification("N");
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 0);
    EXPECT_EQ(callsLate, 0);  // added during the delivery: hears only the next post
    nc.postNotification("N");
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(callsLate, 1);
    EXPECT_EQ(nc.removeAllObservers(&late), 1u);
    EXPECT_EQ(nc.observerCount(), 0u);
}
