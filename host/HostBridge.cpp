// The slot holding the current host.
#include "host/HostBridge.h"

#include "host/DesktopHost.h"

namespace nubo {

namespace {
// Holds the one current host: reading an empty slot fills it with a DesktopHost, and setting null
// empties it until the next read.
std::shared_ptr<HostBridge>& currentSlot() {
    static std::shared_ptr<HostBridge> host;
    return host;
}
}  // namespace

std::shared_ptr<HostBridge> HostBridge::current() {
    std::shared_ptr<HostBridge>& slot = currentSlot();
    if (!slot) slot = std::make_shared<DesktopHost>();
    return slot;
}

void HostBridge::setCurrent(std::shared_ptr<HostBridge> host) { currentSlot() = std::move(host); }

}  // namespace nubo
