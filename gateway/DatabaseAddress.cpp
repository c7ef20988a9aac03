// Password spans of a libpq connection URI, for showing and for scrubbing.
#include "gateway/DatabaseAddress.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace nubo::gateway {

namespace {

bool isPostgres(std::string_view s) { return s.starts_with("postgresql://") || s.starts_with("postgres://"); }

// [begin, end) of every password in a postgresql:// address.
std::vector<std::pair<std::size_t, std::size_t>> passwordSpans(std::string_view s) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (!isPostgres(s)) return spans;
    std::size_t authority = s.find("://") + 3;
    std::size_t authorityEnd = s.find_first_of("/?", authority);
    if (authorityEnd == std::string_view::npos) authorityEnd = s.size();
    // The last '@' before the path or query ends the password, so one that itself holds an '@' is
    // covered whole.
    std::size_t at = s.rfind('@', authorityEnd);
    if (at != std::string_view::npos && at >= authority) {
        std::size_t colon = s.find(':', authority);
        if (colon != std::string_view::npos && colon < at) spans.emplace_back(colon + 1, at);
    }
    std::size_t query = s.find('?', authorityEnd);
    while (query != std::string_view::npos && query < s.size()) {
        std::size_t begin = query + 1;
        std::size_t end = s.find('&', begin);
        if (end == std::string_view::npos) end = s.size();
        std::string_view piece = s.substr(begin, end - begin);
        if (piece.starts_with("password=")) spans.emplace_back(begin + 9, end);
        // The '&' that ends this parameter takes the place of the '?' in the next round.
        query = end < s.size() ? end : std::string_view::npos;
    }
    return spans;
}

}  // namespace

std::string DatabaseAddress::redacted(const std::string& db) {
    auto spans = passwordSpans(db);
    std::string out = db;
    // Back to front, since "***" may change the length and would shift the offsets of later spans;
    // passwordSpans lists them in ascending order.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) out.replace(it->first, it->second - it->first, "***");
    return out;
}

void DatabaseAddress::scrubInPlace(char* arg) {
    // The address may follow an option name in the same word ("--db=postgresql://...").
    char* from = std::strstr(arg, "postgres");
    if (!from) return;
    std::string_view s(from, std::strlen(from));
    // The spans count from `from`, not from `arg`. Equal-length overwriting keeps the terminating
    // NUL and every other offset in place.
    for (auto [begin, end] : passwordSpans(s)) std::memset(from + begin, 'x', end - begin);
}

}  // namespace nubo::gateway
