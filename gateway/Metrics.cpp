// Counting into fixed tables, and writing them out as Prometheus text.
#include "gateway/Metrics.h"

#include <cstdio>

namespace nubo::gateway {

namespace {

// Counts requests and database calls into fixed tables of atomics and writes them out as
// Prometheus text when asked. A request is filed under an api and a status slot, and its time goes
// into that api's histogram; rendering walks the same tables and takes the figures kept elsewhere
// from the readings passed in. Relaxed order is enough because no counter guards other data: a
// page rendered during traffic may show one figure slightly ahead of another, but no increment is
// lost.
constexpr auto relaxed = std::memory_order_relaxed;

// A label value with \, " and newlines escaped as the text format wants.
std::string escaped(std::string_view v) {
    std::string out;
    for (char c : v) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string number(double v) {
    char buf[32];
    // Nine significant digits hide binary rounding, so the bound 0.1 is written as 0.1 and the
    // bound 1 as 1.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Goes out once per metric, ahead of its samples. A histogram is announced under its base name,
// without _bucket, _sum or _count.
void head(std::string& out, const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// `labels` is finished text such as kind="read"; its values must be escaped already.
void sample(std::string& out, const std::string& name, const std::string& labels, const std::string& value) {
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += ' ';
    out += value;
    out += '\n';
}

}  // namespace

// The loop stops short of the last entry, which is the answer for any unknown name, so "other"
// must stay last in `apis`.
std::size_t Metrics::apiIndex(std::string_view api) {
    for (std::size_t i = 0; i + 1 < apis.size(); ++i)
        if (apis[i] == api) return i;
    return apis.size() - 1;
}

// Only the first nine entries are compared, so the zeros that pad `statuses` never match: 404
// gives slot 3, 302 gives slot 9.
std::size_t Metrics::statusIndex(int status) {
    for (std::size_t i = 0; i + 1 < statusSlots; ++i)
        if (statuses[i] == status) return i;
    return statusSlots - 1;
}

void Metrics::Histogram::add(double seconds) {
    // Bounds are inclusive, as the le label demands: 0.003 s passes 0.0005, 0.001 and 0.0025 and
    // stops at bucket 3 (0.005), where exactly 0.005 lands too. Anything over 2.5 ends in the
    // extra last bucket.
    std::size_t i = 0;
    while (i < bounds.size() && seconds > bounds[i]) ++i;
    buckets[i].fetch_add(1, relaxed);
    // Whole microseconds let the sum be a plain integer add; the fraction is cut off. `seconds`
    // must not be negative, as the target is unsigned.
    sumMicros.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), relaxed);
}

void Metrics::Histogram::render(std::string& out, const std::string& name, const std::string& labels) const {
    const std::string sep = labels.empty() ? "" : labels + ",";
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        // Buckets are stored apart and summed only here: counts of 2, 0 and 5 are written as 2, 2
        // and 7.
        cumulative += buckets[i].load(relaxed);
        std::string le = i < bounds.size() ? number(bounds[i]) : "+Inf";
        sample(out, name + "_bucket", sep + "le=\"" + le + "\"", std::to_string(cumulative));
    }
    sample(out, name + "_sum", labels, number(static_cast<double>(sumMicros.load(relaxed)) / 1e6));
    // The count is the total just summed, not a counter of its own, so it equals the +Inf bucket
    // even when requests are added meanwhile.
    sample(out, name + "_count", labels, std::to_string(cumulative));
}

void Metrics::request(std::string_view api, int status, double seconds) {
    std::size_t a = apiIndex(api);
    requests_[a][statusIndex(status)].fetch_add(1, relaxed);
    if (status == 429) refusals_[a].fetch_add(1, relaxed);
    latency_[a].add(seconds);
}

// The index order, 0 for reads and 1 for writes, is what the kind labels in render rely on.
void Metrics::database(bool write, double seconds) { database_[write ? 1 : 0].add(seconds); }

std::string Metrics::render(const Readings& r) const {
    std::string out;
    head(out, "nubo_gateway_build_info", "gauge", "The running version (always 1).");
    sample(out, "nubo_gateway_build_info", "version=\"" + escaped(version_) + "\"", "1");

    head(out, "nubo_gateway_requests_total", "counter", "Requests answered, by api and HTTP status.");
    for (std::size_t a = 0; a < apis.size(); ++a)
        for (std::size_t s = 0; s < statusSlots; ++s) {
            std::uint64_t n = requests_[a][s].load(relaxed);
            // Pairs that have not occurred are left out; otherwise 13 apis by 10 slots would make
            // 130 lines.
            if (n == 0) continue;
            std::string status = s + 1 < statusSlots ? std::to_string(statuses[s]) : "other";
            sample(out, "nubo_gateway_requests_total",
                   "api=\"" + escaped(apis[a]) + "\",status=\"" + status + "\"", std::to_string(n));
        }

    head(out, "nubo_gateway_request_duration_seconds", "histogram",
         "Time from a request's header to its reply, by api.");
    for (std::size_t a = 0; a < apis.size(); ++a)
        latency_[a].render(out, "nubo_gateway_request_duration_seconds", "api=\"" + escaped(apis[a]) + "\"");

    head(out, "nubo_gateway_database_duration_seconds", "histogram",
         "Database calls: reads, and writes from queueing to commit.");
    database_[0].render(out, "nubo_gateway_database_duration_seconds", "kind=\"read\"");
    database_[1].render(out, "nubo_gateway_database_duration_seconds", "kind=\"write\"");

    head(out, "nubo_gateway_rate_limit_refusals_total", "counter", "Requests refused by a limit (429), by api.");
    // Zeros are written here, unlike in the request table, so each api's series exists before its
    // first refusal.
    for (std::size_t a = 0; a < apis.size(); ++a)
        sample(out, "nubo_gateway_rate_limit_refusals_total", "api=\"" + escaped(apis[a]) + "\"",
               std::to_string(refusals_[a].load(relaxed)));

    head(out, "nubo_gateway_failed_logins_total", "counter", "Logins whose password did not verify.");
    sample(out, "nubo_gateway_failed_logins_total", "", std::to_string(r.failedLogins));
    head(out, "nubo_gateway_hashing_queue_length", "gauge", "Password checks waiting for a hashing thread.");
    sample(out, "nubo_gateway_hashing_queue_length", "", number(r.hashQueueLength));
    head(out, "nubo_gateway_open_connections", "gauge", "Client connections open now.");
    sample(out, "nubo_gateway_open_connections", "", number(r.openConnections));
    head(out, "nubo_gateway_toplist_renewals_total", "counter", "Top lists read again from the database.");
    sample(out, "nubo_gateway_toplist_renewals_total", "", std::to_string(r.topListRenewals));
    return out;
}

}  // namespace nubo::gateway
