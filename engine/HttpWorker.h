// What runs the HTTP client's transfers (GET and POST), all at once: on the desktop the transport of
// the game's HTTP module (libcurl, see HttpTransport.h), in a browser the page's Fetch API.
//
// Only http and https are fetched, also across redirects; TLS peers and host names are verified; each
// request runs under its own HttpLimits. Every submitted request ends in exactly one call of the
// completion function, on a worker thread, unless stop() comes first: stop() abandons whatever is
// queued or running, and no completion is made after it returns.
//
// On the desktop the module loads on a thread of its own once the StartGate opens (the game's first
// frame) and its transport starts on the main thread, at the start of the next frame through `queue`
// or at the next submit(), whichever comes first; requests submitted before wait for it, in order. When the module cannot be loaded, that is one log
// line and every request, waiting or later, completes as a failure saying so (a later one from
// submit() itself).
#pragma once

#include <functional>
#include <memory>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/MainThreadQueue.h"

namespace engine {

class HttpWorker {
public:
    // Called on the worker thread; it must not block for long.
    using Completion = std::function<void(uint64_t id, HttpResponse response)>;  // as HttpTransport's

    // `queue` (the main thread's, which must outlive the worker) is where a loaded transport starts.
    HttpWorker(Completion onComplete, MainThreadQueue& queue);
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Main thread. False when the worker is stopped: then no completion will come.
    bool submit(HttpRequest request);
    // Main thread. Abandons queued and running transfers and joins the thread. Idempotent; not from a
    // completion.
    void stop();

private:
    struct State;  // the transport and what waits for it, private to the .cpp

    Completion onComplete_;
    std::unique_ptr<State> state_;
};

}  // namespace engine
