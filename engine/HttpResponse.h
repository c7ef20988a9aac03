// What an HTTP request ended with, as handed to its completion callback.
#pragma once

#include <string>

namespace engine {

struct HttpResponse {
    bool succeed = false;   // the transfer completed and the status was 2xx
    long responseCode = 0;  // the last HTTP status seen; 0 when no reply arrived
    std::string body;       // the reply body when the transfer completed (also for non-2xx statuses)
    std::string tag;        // the tag given to HttpClient::get
    std::string error;      // why it did not succeed; empty on success
};

}  // namespace engine
