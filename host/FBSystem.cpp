// The social calls out.
#include "host/FBSystem.h"

#include "host/HostBridge.h"
#include "host/HostCalls.h"

namespace nubo {

// Turns each request into a HostCalls call for whichever host is current at that moment; nothing
// is kept here, so a replaced host is picked up by the next request.
FBSystem* FBSystem::system() {
    static FBSystem instance;
    return &instance;
}

void FBSystem::showRate() { HostBridge::current()->callVoid(HostCalls::rateButton()); }

void FBSystem::showShareOpenGraph(const std::string& text) {
    HostBridge::current()->callVoid(HostCalls::jniShare(text));
}

void FBSystem::showPage(const std::string& pageId) { HostBridge::current()->callVoid(HostCalls::showFanpage(pageId)); }

}  // namespace nubo
