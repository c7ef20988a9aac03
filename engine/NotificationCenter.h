// Posts named notifications, with an optional payload, to observers registered per target.
//
// Delivery is synchronous, on the main thread, in registration order. Observers may add or remove
// observers (themselves included) from inside a delivery: a removed observer is not called again, even
// later in the same delivery; an observer added during a delivery first hears the next post.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace engine {

class NotificationCenter {
public:
    using Callback = std::function<void(const Value& object)>;

    static NotificationCenter& getInstance();

    // target identifies the observer for removal; one target may observe many names.
    void addObserver(const void* target, const std::string& name, Callback callback);
    void removeObserver(const void* target, const std::string& name);
    // Returns how many observations were removed.
    size_t removeAllObservers(const void* target);
    void postNotification(const std::string& name, const Value& object = Value());

    size_t observerCount() const { return observers_.size(); }
    void reset();

private:
    struct Observer {
        const void* target;
        std::string name;
        Callback callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
