// What the gateway writes on standard error for operators: one line per request (the access log) and
// one per start, reload and stop, as text or as JSON.
#pragma once

#include <string>

namespace nubo::gateway {

struct GatewayReply;

// Each line goes out in one write, so lines of several threads never mix. Thread-safe.
//   text: 2026-12-24T23:41:03Z 127.0.0.1 GET SHighScore.set NuboNewNormal 200 4.412ms
//   json: {"time":"2026-12-24T23:41:03Z","client":"127.0.0.1","method":"GET","api":"SHighScore.set",
//          "game":"NuboNewNormal","status":200,"ms":4.412}
// An event line: "nubo-gateway 1.0.0: started, listening on http://..." or
//   {"time":"...","event":"start","version":"1.0.0","detail":"listening on http://..."}
class GatewayLog {
public:
    enum class Format { text, json };

    GatewayLog(Format format, bool accessLog) : format_(format), accessLog_(accessLog) {}

    // The access log line of one request (nothing when the access log is off).
    void request(const std::string& client, const std::string& method, const GatewayReply& reply, double ms) const;
    // `event` is "start", "reload", "reload failed" or "stop"; `detail` says more (may be empty).
    void event(const std::string& event, const std::string& version, const std::string& detail) const;

    // Parses "text" or "json".
    static bool parseFormat(const std::string& name, Format& out);

private:
    Format format_;
    bool accessLog_;
};

}  // namespace nubo::gateway
