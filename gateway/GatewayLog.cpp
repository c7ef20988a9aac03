// Access and event lines, text or JSON.
#include "gateway/GatewayLog.h"

#include "gateway/Gateway.h"
#include "gateway/JsonText.h"

#include <cstdio>
#include <ctime>

namespace nubo::gateway {

namespace {

// Builds one finished line for a request or an event, as text or JSON according to the format
// given at construction, and hands it to standard error in a single call. The JSON branches open
// the object themselves and append string members one after another, so the order of those calls
// is the order in the line.
std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return when;
}

void writeLine(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

void member(std::string& out, const char* name, const std::string& value) {
    // A comma goes before every member but the first, which is recognised by `out` holding just
    // the opening brace. The name is copied unescaped, so it must need no JSON escaping.
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":";
    JsonText::appendQuoted(out, value);
}

}  // namespace

bool GatewayLog::parseFormat(const std::string& name, Format& out) {
    if (name == "text") out = Format::text;
    else if (name == "json") out = Format::json;
    else return false;
    return true;
}

void GatewayLog::request(const std::string& client, const std::string& method, const GatewayReply& r, double ms) const {
    if (!accessLog_) return;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", ms);
    std::string line;
    if (format_ == Format::json) {
        line = "{";
        member(line, "time", utcNow());
        member(line, "client", client);
        member(line, "method", method);
        member(line, "api", r.api);
        member(line, "game", r.gameId);
        // Status and time are appended by hand because `member` would quote them; the leading
        // comma relies on members already being there.
        line += ",\"status\":" + std::to_string(r.status) + ",\"ms\":" + figure + "}\n";
    } else {
        line = utcNow() + " " + client + " " + method + " " + r.api + " " + r.gameId + " " + std::to_string(r.status) +
               " " + figure + "ms\n";
    }
    writeLine(line);
}

void GatewayLog::event(const std::string& event, const std::string& version, const std::string& detail) const {
    std::string line;
    if (format_ == Format::json) {
        line = "{";
        member(line, "time", utcNow());
        member(line, "event", event);
        member(line, "version", version);
        if (!detail.empty()) member(line, "detail", detail);
        line += "}\n";
    } else {
        // Wording for text lines only: "reload failed" reads "content kept, reload failed", while
        // JSON keeps the raw event. An event not in the table is printed as it came.
        static const std::pair<const char*, const char*> words[] = {
            {"start", "started"}, {"reload", "content reloaded"}, {"reload failed", "content kept, reload failed"},
            {"stop", "stopped"}};
        std::string said = event;
        for (const auto& [e, w] : words)
            if (event == e) said = w;
        line = "nubo-gateway " + version + ": " + said + (detail.empty() ? "" : ": " + detail) + "\n";
    }
    writeLine(line);
}

}  // namespace nubo::gateway
