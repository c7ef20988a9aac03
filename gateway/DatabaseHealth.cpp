// The outage state and its log lines.
#include "gateway/DatabaseHealth.h"

#include <cstdio>

namespace nubo::gateway {

void DatabaseHealth::failed(const std::string& why) {
    // Calls during a known outage return here without taking the lock. Several threads may pass
    // together; the exchange below lets only one of them log.
    if (!up_.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(logMutex_);
    if (up_.exchange(false)) {
        std::string line = why;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        // Inner line breaks become spaces so that the reason stays on one log line.
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "nubo-gateway: database unavailable: %s\n", line.c_str());
    }
}

void DatabaseHealth::succeeded() {
    if (up_.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(logMutex_);
    if (!up_.exchange(true)) std::fprintf(stderr, "nubo-gateway: database available again\n");
}

}  // namespace nubo::gateway
