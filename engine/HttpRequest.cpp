// Log-safe URLs and method names.
#include "engine/HttpRequest.h"

namespace engine {

// Supplies log text for requests: a method's name, and a URL cut down by plain string searches
// that do not validate it.
const char* methodName(HttpMethod method) { return method == HttpMethod::Post ? "POST" : "GET"; }

std::string urlForLog(const std::string& url) {
    std::string safe = url.substr(0, url.find_first_of("?#"));
    size_t authority = safe.find("://");
    authority = authority == std::string::npos ? 0 : authority + 3;
    size_t pathStart = safe.find('/', authority);
    // The search ends where the path starts, so an '@' inside the path is kept.
    size_t at = safe.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= authority) safe.erase(authority, at + 1 - authority);
    return safe;
}

}  // namespace engine
