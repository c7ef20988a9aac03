// One request (a GET, or a POST with its body) as the HTTP worker sees it, with the limits it runs under.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedTime is aborted.
    long lowSpeedBytesPerSecond = 64;
    std::chrono::seconds lowSpeedTime{15};
    size_t maxBodyBytes = 4 * 1024 * 1024;  // of the reply, and of a POST's body (larger: not sent)
    long maxRedirects = 5;
};

enum class HttpMethod : uint8_t { Get, Post };

// "GET" or "POST".
const char* methodName(HttpMethod method);

struct HttpRequest {
    uint64_t id = 0;
    std::string url;
    HttpLimits limits;
    std::string userAgent;  // empty: none sent
    HttpMethod method = HttpMethod::Get;
    std::string body;         // a POST's, sent with its Content-Length
    std::string contentType;  // a POST's Content-Type; empty: none sent
};

// The URL as it may appear in a log line: scheme, host, port and path. The query and the fragment are
// cut (from the first '?' or '#') and so are credentials before an '@', as either may carry a password.
std::string urlForLog(const std::string& url);

}  // namespace engine
