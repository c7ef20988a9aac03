// What moves HTTP requests over the network for the HttpWorker: libcurl's multi interface in the
// game's HTTP module (engine/modules/CurlTransport). Only http and https are fetched, also across
// redirects, and only to the same scheme, host and port; TLS peers and host names are verified; each
// request runs under its own HttpLimits. Every submitted request ends in exactly one completion, on
// the transport's thread, unless stop() comes first: stop() abandons whatever is queued or running,
// and no completion is made after it returns.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"

namespace engine {

class HttpTransport {
public:
    // Called on the transport's thread; it must not block for long.
    using Completion = std::function<void(uint64_t id, HttpResponse response)>;

    virtual ~HttpTransport() = default;
    // Any thread. False when the transport is stopped: then no completion will come.
    virtual bool submit(HttpRequest request) = 0;
    // Abandons queued and running transfers and joins the thread. Idempotent; not from a completion.
    virtual void stop() = 0;
};

}  // namespace engine
