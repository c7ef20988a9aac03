// Counts events per key in a fixed window: failed logins per name or address, accounts per address.
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nubo::gateway {

// A key is `blocked` once it recorded `maxEvents` events in the window that began with its first
// event; the window then runs out `windowSeconds` after that first event and the count starts again.
// Time is handed in (steady seconds, never going back). Thread-safe.
//
// Every call costs O(1) (amortised) however many keys are held: windows are kept in the order they
// began, so the ones that ran out are always at the front and leave first. At most `maxKeys` keys
// are held; a new key past that pushes out the one whose window began longest ago (its count is
// forgotten early, which only ever lets that key in sooner).
class WindowCounter {
public:
    WindowCounter(int maxEvents, double windowSeconds, std::size_t maxKeys = 100000);

    bool blocked(const std::string& key, double now);
    void record(const std::string& key, double now);
    // blocked() and then record() as one step, so two callers at once cannot both pass the last place.
    // False (nothing recorded) when blocked.
    bool admit(const std::string& key, double now);
    void clear(const std::string& key);
    // Takes back one recorded event (an attempt counted while it ran, which then succeeded).
    void forgetOne(const std::string& key);
    // How many keys are held now.
    std::size_t size();

private:
    struct Window {
        std::string key;
        int count;
        double start;
    };
    using Order = std::list<Window>;

    void expire(double now);
    void recordLocked(const std::string& key, double now);
    void erase(Order::iterator it);

    int maxEvents_;
    double windowSeconds_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    Order order_;  // oldest window first
    std::unordered_map<std::string_view, Order::iterator> index_;  // views of the keys in order_
};

}  // namespace nubo::gateway
