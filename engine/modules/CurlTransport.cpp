// HTTP transfers on one thread with curl multi.
#include "engine/modules/CurlTransport.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kIdleWaitMs = 1000;  // curl_multi_wakeup cuts it short when work arrives
constexpr const char* kProtocols = "http,https";

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct UrlDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlStringDeleter {
    void operator()(char* s) const { curl_free(s); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool initCurlOnce() {
    static const bool ok = [] {
        CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) log("http: libcurl cannot start: %s", curl_easy_strerror(rc));
        return rc == CURLE_OK;
    }();
    return ok;
}

// Refuses, before curl sees it, a URL that is not absolute http or https, so that no other scheme
// (file:, ftp:, ...) is ever opened. Returns why, or an empty text when the URL may be fetched.
std::string whyUnfetchable(const std::string& url) {
    UrlHandle parsed(curl_url());
    if (!parsed) return "out of memory";
    CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (rc == CURLUE_UNSUPPORTED_SCHEME) return "unsupported scheme";
    if (rc != CURLUE_OK) return std::string("malformed URL: ") + curl_url_strerror(rc);
    char* raw = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return "malformed URL: no scheme";
    CurlString scheme(raw);
    std::string s = scheme.get();
    if (s != "http" && s != "https") return "unsupported scheme \"" + s + "\"";
    return {};
}

// The scheme, host (in lower case) and port of an absolute URL, or empty when it has none.
std::string originOf(const std::string& url) {
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    auto part = [&](CURLUPart which, unsigned flags) {
        char* raw = nullptr;
        if (curl_url_get(parsed.get(), which, &raw, flags) != CURLUE_OK) return std::string();
        CurlString text(raw);
        return std::string(text.get());
    };
    std::string scheme = part(CURLUPART_SCHEME, 0);
    std::string host = part(CURLUPART_HOST, 0);
    std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme.empty() || host.empty()) return {};
    for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme + "://" + host + ":" + port;
}

bool isRedirect(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// A redirected request as a browser sends it: 307 and 308 keep the method and the body, the others fetch
// the new place with GET.
HttpRequest redirected(HttpRequest request, long code, const std::string& target) {
    request.url = target;
    if (code != 307 && code != 308) {
        request.method = HttpMethod::Get;
        request.body.clear();
        request.contentType.clear();
    }
    return request;
}

// One running transfer: its easy handle, the body so far and what curl said.
class Transfer {
public:
    // `redirects`: how many redirects led to this request.
    explicit Transfer(HttpRequest request, long redirects = 0)
        : request_(std::move(request)), easy_(curl_easy_init()), redirects_(redirects) {}
    ~Transfer() {
        if (multi_) curl_multi_remove_handle(multi_, easy_.get());
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return easy_.get(); }
    const HttpRequest& request() const { return request_; }
    long redirects() const { return redirects_; }

    // Where a redirect reply points (absolute), or empty when the reply is none.
    std::string redirectTarget(CURLcode result, long& code) const {
        code = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &code);
        char* target = nullptr;
        if (result != CURLE_OK || !isRedirect(code)) return {};
        if (curl_easy_getinfo(easy_.get(), CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target) return {};
        return target;
    }

    // Sets every option; false when curl refused one (the transfer must then not run).
    bool configure() {
        if (!easy_) return false;
        CURL* h = easy_.get();
        const HttpLimits& l = request_.limits;
        bool ok = true;
        auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
        set(curl_easy_setopt(h, CURLOPT_URL, request_.url.c_str()));
        if (request_.method == HttpMethod::Post) {
            set(setPostBody(h));
        } else {
            set(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
        }
        set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kProtocols));
        // Redirects are followed by the worker itself, only to the same scheme, host and port.
        set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
        set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.connectTimeout.count())));
        set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(l.totalTimeout.count())));
        set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, l.lowSpeedBytesPerSecond));
        set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(l.lowSpeedTime.count())));
        set(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxBodyBytes)));
        set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
        set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
        // A proxy from the environment must not see requests meant for this machine.
        set(curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
        if (!request_.userAgent.empty()) set(curl_easy_setopt(h, CURLOPT_USERAGENT, request_.userAgent.c_str()));
        set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onBody));
        set(curl_easy_setopt(h, CURLOPT_WRITEDATA, this));
        set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_));
        return ok;
    }

    bool attach(CURLM* multi) {
        if (curl_multi_add_handle(multi, easy_.get()) != CURLM_OK) return false;
        multi_ = multi;
        return true;
    }

    // The body as it is (no conversion, binary safe), its type, and no "Expect: 100-continue", for a
    // server that answers at once would otherwise make curl wait for a go-ahead that never comes.
    CURLcode setPostBody(CURL* h) {
        CURLcode rc = curl_easy_setopt(h, CURLOPT_POST, 1L);
        if (rc == CURLE_OK) rc = curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        if (rc == CURLE_OK) rc = curl_easy_setopt(h, CURLOPT_POSTFIELDS, request_.body.data());
        headers_.reset(curl_slist_append(nullptr, "Expect:"));
        // "Content-Type:" alone keeps curl from sending its form type.
        const std::string type = "Content-Type:" + (request_.contentType.empty() ? "" : " " + request_.contentType);
        if (!headers_ || !curl_slist_append(headers_.get(), type.c_str())) return CURLE_OUT_OF_MEMORY;
        if (rc == CURLE_OK) rc = curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
        return rc;
    }

    HttpResponse finish(CURLcode result) {
        HttpResponse r;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &r.responseCode);
        if (result == CURLE_OK) {
            r.succeed = r.responseCode >= 200 && r.responseCode < 300;
            r.body = std::move(body_);
            if (!r.succeed) r.error = "HTTP status " + std::to_string(r.responseCode);
        } else if (bodyTooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
            r.error = "reply body larger than " + std::to_string(request_.limits.maxBodyBytes) + " bytes";
        } else {
            r.error = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
        }
        return r;
    }

private:
    // The cap is counted here as well as through CURLOPT_MAXFILESIZE, which only sees a declared length.
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        if (bytes > t->request_.limits.maxBodyBytes - t->body_.size()) {
            t->bodyTooLarge_ = true;
            return 0;  // anything but bytes aborts the transfer
        }
        t->body_.append(data, bytes);
        return bytes;
    }

    HttpRequest request_;
    Slist headers_;  // before easy_: the handle points at them until it is cleaned up
    EasyHandle easy_;
    CURLM* multi_ = nullptr;  // set while attached to the multi handle
    std::string body_;
    bool bodyTooLarge_ = false;
    long redirects_ = 0;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

HttpResponse failure(const std::string& error) {
    HttpResponse r;
    r.error = error;
    return r;
}

}  // namespace

// The worker's state. Everything but the guarded fields belongs to the worker thread. The worker
// thread never logs: the client logs on the main thread as it delivers, so that this thread cannot
// touch the log while the process is tearing its statics down.
struct CurlTransport::State {
    MultiHandle multi;
    std::mutex mutex;
    std::vector<HttpRequest> incoming;  // guarded by mutex
    bool stopping = false;              // guarded by mutex
    // Declared after multi so that transfers detach before it goes.
    std::map<CURL*, std::unique_ptr<Transfer>> running;

    // False once stopping; otherwise moves the queued requests into requests.
    bool takeIncoming(std::vector<HttpRequest>& requests) {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return false;
        requests.swap(incoming);
        return true;
    }

    void start(HttpRequest request, const Completion& done, long redirects = 0) {
        std::string why = whyUnfetchable(request.url);
        if (!why.empty()) return done(request.id, failure(why));
        auto t = std::make_unique<Transfer>(std::move(request), redirects);
        if (!t->configure() || !t->attach(multi.get())) {
            return done(t->request().id, failure("cannot set up the transfer"));
        }
        CURL* h = t->handle();
        running.emplace(h, std::move(t));
    }

    void collectFinished(const Completion& done) {
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi.get(), &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            CURLcode result = m->data.result;
            auto it = running.find(m->easy_handle);
            if (it == running.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            running.erase(it);
            long code = 0;
            std::string target = t->redirectTarget(result, code);
            HttpResponse response = t->finish(result);
            HttpRequest request = t->request();
            long redirects = t->redirects();
            t.reset();  // detaches; m is invalid from here on
            if (!target.empty()) {
                if (redirects >= request.limits.maxRedirects) {
                    response = failure("more than " + std::to_string(request.limits.maxRedirects) + " redirects");
                } else if (originOf(target).empty() || originOf(target) != originOf(request.url)) {
                    // Another host could be anyone: what a reply may say is only trusted from ours.
                    response = failure("a redirect to another scheme, host or port is not followed");
                } else {
                    start(redirected(std::move(request), code, target), done, redirects + 1);
                    curl_multi_wakeup(multi.get());  // the poll that follows must not wait for it
                    continue;
                }
            }
            done(request.id, std::move(response));
        }
    }
};

std::unique_ptr<CurlTransport> CurlTransport::start(Completion onComplete) {
    auto state = std::make_unique<State>();
    if (initCurlOnce()) state->multi.reset(curl_multi_init());
    if (!state->multi) {
        log("http: cannot start the transfer thread");
        return nullptr;
    }
    return std::unique_ptr<CurlTransport>(new CurlTransport(std::move(onComplete), std::move(state)));
}

CurlTransport::CurlTransport(Completion onComplete, std::unique_ptr<State> state)
    : onComplete_(std::move(onComplete)), state_(std::move(state)), thread_([this] { run(); }) {}

CurlTransport::~CurlTransport() { stop(); }

bool CurlTransport::submit(HttpRequest request) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stopping) return false;
        state_->incoming.push_back(std::move(request));
    }
    curl_multi_wakeup(state_->multi.get());
    return true;
}

void CurlTransport::stop() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        state_->incoming.clear();
    }
    curl_multi_wakeup(state_->multi.get());
    if (thread_.joinable()) thread_.join();
}

void CurlTransport::run() {
    State& s = *state_;
    std::vector<HttpRequest> incoming;
    while (s.takeIncoming(incoming)) {
        for (auto& request : incoming) s.start(std::move(request), onComplete_);
        incoming.clear();
        int stillRunning = 0;
        curl_multi_perform(s.multi.get(), &stillRunning);
        s.collectFinished(onComplete_);
        curl_multi_poll(s.multi.get(), nullptr, 0, kIdleWaitMs, nullptr);
    }
    s.running.clear();  // abandoned: no completion for them
}

}  // namespace engine
