// The thread that runs HTTP transfers (GET and POST), all at once, through libcurl's multi interface.
//
// Only http and https are fetched, also across redirects; TLS peers and host names are verified; each
// request runs under its own HttpLimits. Every submitted request ends in exactly one call of the
// completion function, on the worker thread, unless stop() comes first: stop() abandons whatever is
// queued or running, and no completion is made after it returns. The worker thread never logs.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"

namespace engine {

class HttpWorker {
public:
    // Called on the worker thread; it must not block for long.
    using Completion = std::function<void(uint64_t id, HttpResponse response)>;

    explicit HttpWorker(Completion onComplete);
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Any thread. False when the worker is stopped or could not start: then no completion will come.
    bool submit(HttpRequest request);
    // Abandons queued and running transfers and joins the thread. Idempotent; not from a completion.
    void stop();

private:
    struct State;  // curl handles and the incoming queue, private to the .cpp

    void run();

    Completion onComplete_;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace engine
