// The game's one way to the host application layer (ads, dialogs, social network, game services,
// analytics): static calls by class path, method and JNI signature.
//
// A call whose class or method the host cannot find does nothing; a query then gives false or 0. No call
// reports failure otherwise: what went wrong is logged by the bridge. Calls are made on the main thread.
//
// The implementations: JniHost (host/jni, the phone build), DesktopHost (what a desktop player gets, the
// game's default) and RecordingHost (tests).
#pragma once

#include <memory>

#include "host/HostCall.h"

namespace nubo {

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // A method returning void ("...)V").
    virtual void callVoid(const HostCall& call) = 0;
    // A method returning boolean ("...)Z"); false when it cannot be called.
    virtual bool callBool(const HostCall& call) = 0;
    // A method returning int ("...)I"); 0 when it cannot be called.
    virtual int callInt(const HostCall& call) = 0;

    // The host the game talks to now. Until one is set this is a DesktopHost, made on first use. Shared,
    // so that a call in progress keeps its host even if a callback replaces the current one.
    static std::shared_ptr<HostBridge> current();
    // Replaces it (the phone build's JniHost, a test's RecordingHost); nullptr goes back to a new
    // DesktopHost on next use. The previous host is kept alive only by whoever else holds it.
    static void setCurrent(std::shared_ptr<HostBridge> host);
};

}  // namespace nubo
