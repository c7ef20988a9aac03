// The desktop's HTTP worker: the transport of the game's HTTP module, loaded in the background.
#include "engine/HttpWorker.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/ModuleHost.h"
#include "engine/ModuleLoader.h"

namespace engine {

namespace {

HttpResponse failure(const std::string& error) {
    HttpResponse r;
    r.error = error;
    return r;
}

}  // namespace

struct HttpWorker::State {
    std::mutex mutex;
    bool stopping = false;               // guarded by mutex
    std::string unavailable;             // guarded by mutex: why there is no transport, once known
    std::vector<HttpRequest> waiting;    // guarded by mutex: submitted before the transport was ready
    std::shared_ptr<LoadableModule> module;    // guarded by mutex; declared before the transport it made
    std::unique_ptr<HttpTransport> transport;  // guarded by mutex
    std::unique_ptr<ModuleLoader> loader;      // the main thread only (reset by stop)

    // Main thread, once the module's load has ended: the transport starts and takes over what waited,
    // or every waiting request fails.
    void startIfLoaded(const Completion& onComplete) {
        std::shared_ptr<LoadableModule> loaded;
        std::string error;
        if (!loader || !loader->take(loaded, error)) return;
        std::unique_ptr<HttpTransport> started;
        if (loaded) {
            if (auto* open = loaded->entry<OpenHttpModule>(kHttpModuleEntry, error)) {
                open(gameModuleHost(), onComplete, started);
                if (!started) error = "the HTTP module could not start";
            }
        }
        std::vector<HttpRequest> failed;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) return;  // `started` stops as it goes
            if (started) {
                logDebug("http: transfers through %s", loaded->path().c_str());
                module = std::move(loaded);
                transport = std::move(started);
                for (auto& request : waiting) {
                    if (!transport->submit(std::move(request))) break;
                }
                waiting.clear();
                return;
            }
            unavailable = "no HTTP: " + error;
            failed.swap(waiting);
        }
        log("http: %s; the game plays offline", error.c_str());
        for (auto& request : failed) onComplete(request.id, failure("no HTTP: " + error));
    }
};

HttpWorker::HttpWorker(Completion onComplete, MainThreadQueue& queue)
    : onComplete_(std::move(onComplete)), state_(std::make_unique<State>()) {
    state_->loader = std::make_unique<ModuleLoader>(
        kHttpModuleFile, queue, [state = state_.get(), this] { state->startIfLoaded(onComplete_); });
}

HttpWorker::~HttpWorker() { stop(); }

bool HttpWorker::submit(HttpRequest request) {
    state_->startIfLoaded(onComplete_);
    uint64_t id = request.id;
    std::string why;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stopping) return false;
        if (state_->transport) return state_->transport->submit(std::move(request));
        if (state_->unavailable.empty()) {
            state_->waiting.push_back(std::move(request));
            return true;
        }
        why = state_->unavailable;
    }
    onComplete_(id, failure(why));
    return true;
}

void HttpWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        state_->waiting.clear();
    }
    // Cancels a wait for the gate, or waits for a load under way; its arrival is then never called.
    state_->loader.reset();
    std::unique_ptr<HttpTransport> transport;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        transport = std::move(state_->transport);
    }
    if (transport) transport->stop();
}

}  // namespace engine
