// HTTP transfers in a browser, through the Fetch API of emscripten (an XMLHttpRequest per transfer).
// A POST sends its body (copied by the browser as the transfer starts) with its Content-Type; the
// browser adds the Content-Length.
//
// The same rules as the desktop's libcurl worker where a page can keep them: only absolute http and
// https URLs are fetched (the browser follows redirects only to those); the body is capped while it
// arrives and again at the end; the connect time-out (no reply at all), the low-speed rule and the total
// time-out abort a transfer. The browser sends its own User-Agent and follows up to its own number of
// redirects. Completions run on the main thread, which is the only thread here; after stop() none run.
#include "engine/HttpWorker.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr double kWatchIntervalMs = 250.0;

// Refuses a URL that is not absolute http or https with a host, before the browser sees it (a page
// would otherwise resolve a relative one against itself or fetch a data: or blob: URL).
std::string whyUnfetchable(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "malformed URL: no scheme";
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https") return "unsupported scheme \"" + scheme + "\"";
    if (url.compare(colon + 1, 2, "//") != 0) return "malformed URL: no host";
    size_t hostStart = colon + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == hostStart || hostStart >= url.size()) return "malformed URL: no host";
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return "malformed URL: a control character or a space";
    }
    return {};
}

HttpResponse failure(const std::string& error) {
    HttpResponse r;
    r.error = error;
    return r;
}

// Aborts the request behind a fetch: emscripten_fetch_close frees the fetch but leaves its request
// running, whose later events would then write into freed memory.
EM_JS(void, nubo_abort_fetch_request, (unsigned int id), {
    var xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});

using Clock = std::chrono::steady_clock;

// One running transfer.
struct Transfer {
    HttpRequest request;
    Clock::time_point started;
    Clock::time_point windowStart;  // of the current low-speed window
    uint64_t windowStartBytes = 0;
    uint64_t bytes = 0;             // received so far
    bool replied = false;           // headers or bytes have come
};

}  // namespace

struct HttpWorker::State {
    bool stopping = false;
    bool starting = false;      // inside emscripten_fetch
    bool endedAtStart = false;  // the fetch being started ended meanwhile
    long watch = 0;  // the interval timer, while transfers run
    std::map<emscripten_fetch_t*, Transfer> running;
    HttpWorker* owner = nullptr;

    void complete(uint64_t id, HttpResponse response) { owner->onComplete_(id, std::move(response)); }

    // Takes a transfer out, aborts its request and frees the fetch, then delivers `response`.
    void abort(emscripten_fetch_t* fetch, HttpResponse response) {
        auto it = running.find(fetch);
        if (it == running.end()) return;
        uint64_t id = it->second.request.id;
        running.erase(it);
        nubo_abort_fetch_request(fetch->id);
        emscripten_fetch_close(fetch);
        stopWatchIfIdle();
        complete(id, std::move(response));
    }

    void stopWatchIfIdle() {
        if (!running.empty() || !watch) return;
        emscripten_clear_interval(watch);
        watch = 0;
    }

    static void onSuccess(emscripten_fetch_t* fetch) { static_cast<State*>(fetch->userData)->finished(fetch); }
    static void onError(emscripten_fetch_t* fetch) { static_cast<State*>(fetch->userData)->finished(fetch); }
    static void onProgress(emscripten_fetch_t* fetch) { static_cast<State*>(fetch->userData)->progress(fetch); }
    static void onWatch(void* self) { static_cast<State*>(self)->check(); }

    void finished(emscripten_fetch_t* fetch) {
        auto it = running.find(fetch);
        if (it == running.end()) {
            endedAtStart = endedAtStart || starting;
            return;  // not in yet (start() closes it), or taken out already (aborted or stopped)
        }
        Transfer t = std::move(it->second);
        running.erase(it);
        HttpResponse r;
        r.responseCode = fetch->status;
        const size_t cap = t.request.limits.maxBodyBytes;
        if (fetch->readyState == 4 && fetch->status != 0) {
            if (fetch->numBytes > cap) {
                r.error = "reply body larger than " + std::to_string(cap) + " bytes";
            } else {
                r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
                r.succeed = fetch->status >= 200 && fetch->status < 300;
                if (!r.succeed) r.error = "HTTP status " + std::to_string(fetch->status);
            }
        } else {
            r.responseCode = 0;
            r.error = fetch->statusText[0] ? std::string("no reply: ") + fetch->statusText : "no reply";
        }
        emscripten_fetch_close(fetch);
        stopWatchIfIdle();
        complete(t.request.id, std::move(r));
    }

    void progress(emscripten_fetch_t* fetch) {
        auto it = running.find(fetch);
        if (it == running.end()) return;
        Transfer& t = it->second;
        t.replied = true;
        t.bytes = fetch->dataOffset + fetch->numBytes;
        const size_t cap = t.request.limits.maxBodyBytes;
        // A declared length over the cap ends the transfer before the body comes; a body without one, as
        // soon as it passes the cap.
        if (fetch->totalBytes > cap || t.bytes > cap) {
            abort(fetch, failure("reply body larger than " + std::to_string(cap) + " bytes"));
        }
    }

    // The time-outs, checked a few times a second while transfers run.
    void check() {
        const auto now = Clock::now();
        std::vector<std::pair<emscripten_fetch_t*, std::string>> late;
        for (auto& [fetch, t] : running) {
            const HttpLimits& l = t.request.limits;
            if (fetch->readyState >= 2) t.replied = true;
            if (now - t.started >= l.totalTimeout) {
                late.emplace_back(fetch, "timed out after " + std::to_string(l.totalTimeout.count()) + " ms");
            } else if (!t.replied && now - t.started >= l.connectTimeout) {
                late.emplace_back(fetch, "no reply within " + std::to_string(l.connectTimeout.count()) + " ms");
            } else if (l.lowSpeedBytesPerSecond > 0 && t.replied && now - t.windowStart >= l.lowSpeedTime) {
                const uint64_t need = static_cast<uint64_t>(l.lowSpeedBytesPerSecond) * l.lowSpeedTime.count();
                if (t.bytes - t.windowStartBytes < need && fetch->readyState < 4) {
                    late.emplace_back(fetch, "slower than " + std::to_string(l.lowSpeedBytesPerSecond) + " bytes/s");
                } else {
                    t.windowStart = now;
                    t.windowStartBytes = t.bytes;
                }
            }
        }
        for (auto& [fetch, why] : late) abort(fetch, failure(why));
    }

    void start(HttpRequest request) {
        std::string why = whyUnfetchable(request.url);
        if (!why.empty()) return complete(request.id, failure(why));
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, methodName(request.method));
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.onsuccess = &State::onSuccess;
        attr.onerror = &State::onError;
        attr.onprogress = &State::onProgress;
        attr.userData = this;
        // The browser's own limit as a backstop for the watch.
        attr.timeoutMSecs = static_cast<unsigned long>(request.limits.totalTimeout.count()) + 1000;
        Transfer t;
        t.started = t.windowStart = Clock::now();
        t.request = std::move(request);
        // Header names and values, then a null; emscripten copies them, and the body, as the fetch starts.
        const char* headers[] = {"Content-Type", t.request.contentType.c_str(), nullptr};
        if (t.request.method == HttpMethod::Post) {
            attr.requestData = t.request.body.data();
            attr.requestDataSize = t.request.body.size();
            if (!t.request.contentType.empty()) attr.requestHeaders = headers;
        }
        uint64_t id = t.request.id;
        std::string url = t.request.url;
        // A request the browser refuses at once ends inside emscripten_fetch, before the map knows it.
        starting = true;
        endedAtStart = false;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
        starting = false;
        if (fetch && endedAtStart) {
            emscripten_fetch_close(fetch);
            fetch = nullptr;
        }
        if (!fetch) return complete(id, failure("cannot start the transfer"));
        running.emplace(fetch, std::move(t));
        if (!watch) watch = emscripten_set_interval(&State::onWatch, kWatchIntervalMs, this);
    }
};

HttpWorker::HttpWorker(Completion onComplete, MainThreadQueue&) : onComplete_(std::move(onComplete)), state_(std::make_unique<State>()) {
    state_->owner = this;
}

HttpWorker::~HttpWorker() { stop(); }

bool HttpWorker::submit(HttpRequest request) {
    if (state_->stopping) return false;
    state_->start(std::move(request));
    return true;
}

void HttpWorker::stop() {
    State& s = *state_;
    s.stopping = true;
    while (!s.running.empty()) {
        emscripten_fetch_t* fetch = s.running.begin()->first;
        s.running.erase(s.running.begin());
        nubo_abort_fetch_request(fetch->id);
        emscripten_fetch_close(fetch);  // abandoned: no completion
    }
    s.stopWatchIfIdle();
}

}  // namespace engine
