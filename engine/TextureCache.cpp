// The texture cache and its decoding worker.
#include "engine/TextureCache.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/backend/SdlImage.h"

namespace engine {

namespace {

// The picture's pixels, or nullptr when the file cannot be read or decoded; any thread.
std::unique_ptr<TexturePixels> decodePixels(const std::string& path) {
    SurfacePtr s = sdlimage::decodeFile(path);
    if (!s) return nullptr;
    auto pixels = std::make_unique<TexturePixels>();
    pixels->surface = std::move(s);
    return pixels;
}

}  // namespace

// One SDL thread (SDL frees what it keeps per thread, such as error texts, when its own threads end)
// decoding requested files in order and posting each result to the main thread.
class TextureCache::Worker {
public:
    explicit Worker(std::weak_ptr<TextureCache*> token) : token_(std::move(token)) {
        thread_ = SDL_CreateThread(&Worker::run, "texture-decoder", this);
        if (!thread_) log("TextureCache: cannot start the decoding thread: %s", SDL_GetError());
    }
    // A decode in progress finishes; queued ones are dropped.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        idle_.notify_all();
        if (thread_) SDL_WaitThread(thread_, nullptr);
    }
    // Returns once every picture pushed so far is decoded and its result posted to the main thread.
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return stop_ || !thread_ || (jobs_.empty() && !busy_); });
    }
    // false when there is no thread to do it.
    bool push(std::string path) {
        if (!thread_) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(path));
        }
        wake_.notify_one();
        return true;
    }

private:
    static int run(void* self) {
        static_cast<Worker*>(self)->loop();
        return 0;
    }
    void loop() {
        for (;;) {
            std::string path;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_) return;
                path = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
            // std::function needs a copyable capture: the pixels travel in a shared_ptr.
            auto pixels = std::make_shared<std::unique_ptr<TexturePixels>>(decodePixels(path));
            MainThreadQueue::getInstance().post([token = token_, path = std::move(path), pixels] {
                if (auto self = token.lock()) (*self)->complete(path, std::move(*pixels));
            });
            {
                std::lock_guard<std::mutex> lock(mutex_);
                busy_ = false;
            }
            idle_.notify_all();
        }
    }

    std::weak_ptr<TextureCache*> token_;
    std::mutex mutex_;  // guards jobs_, busy_ and stop_
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> jobs_;
    bool busy_ = false;  // a picture is being decoded
    bool stop_ = false;
    SDL_Thread* thread_ = nullptr;
};

TextureCache& TextureCache::getInstance() {
    // The queue the worker posts to must outlive the cache: make it first, so it is destroyed last.
    MainThreadQueue::getInstance();
    static TextureCache& instance = [] () -> TextureCache& {
        static TextureCache cache;
        Director::getInstance().setResetHook(Director::ResetOrder::Textures, [] { cache.reset(); });
        return cache;
    }();
    return instance;
}

TextureCache::TextureCache() : token_(std::make_shared<TextureCache*>(this)) {}

TextureCache::~TextureCache() { worker_.reset(); }

std::string TextureCache::keyFor(const std::string& name) const {
    if (textures_.count(name)) return name;
    return FileUtils::getInstance().fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& name) {
    std::string path = keyFor(name);
    if (path.empty()) {
        log("TextureCache: cannot find picture %s", name.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();
    RefPtr<Texture2D> texture = Texture2D::createWithFile(path);
    if (!texture) return nullptr;  // Texture2D logged the path
    textures_[path] = texture;
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    std::string path = keyFor(name);
    if (path.empty()) {
        log("TextureCache: cannot find picture %s", name.c_str());
        std::weak_ptr<TextureCache*> token = token_;
        MainThreadQueue::getInstance().post([token, callback = std::move(callback)] {
            if (token.expired() || !callback) return;
            RefPtr<Texture2D> empty = Texture2D::create();
            callback(empty.get());
        });
        return;
    }
    auto& waiters = waiting_[path];
    waiters.push_back(std::move(callback));
    if (waiters.size() > 1) return;  // a decode (or a delivery) for this path is already on its way

    if (auto it = textures_.find(path); it != textures_.end()) {
        // Already here: still deliver from a later frame, like every other completion.
        std::weak_ptr<TextureCache*> token = token_;
        MainThreadQueue::getInstance().post([token, path] {
            if (auto self = token.lock()) (*self)->complete(path, nullptr);
        });
        return;
    }
    sdlimage::ensureInitialised();
    if (!worker_) worker_ = std::make_unique<Worker>(token_);
    if (!worker_->push(path)) {
        // No thread (the platform has none, or it could not start): decode on the main thread, still
        // delivered from a later frame.
        mainThreadDecodes_.push_back(path);
        if (mainThreadDecodes_.size() == 1) postMainThreadDecode();
    }
}

// One picture per frame: a long list of loads never stalls a single frame, so the frames go on
// (a splash's animation, its timer) while the pictures come in.
void TextureCache::postMainThreadDecode() {
    std::weak_ptr<TextureCache*> token = token_;
    MainThreadQueue::getInstance().post([token] {
        auto self = token.lock();
        if (!self || (*self)->mainThreadDecodes_.empty()) return;
        TextureCache& cache = **self;
        std::string path = std::move(cache.mainThreadDecodes_.front());
        cache.mainThreadDecodes_.pop_front();
        if (!cache.mainThreadDecodes_.empty()) cache.postMainThreadDecode();  // runs a frame later
        cache.complete(path, decodePixels(path));
    });
}

void TextureCache::complete(const std::string& path, std::unique_ptr<TexturePixels> pixels) {
    auto node = waiting_.extract(path);
    RefPtr<Texture2D> texture;
    if (auto it = textures_.find(path); it != textures_.end()) {
        texture = it->second;  // a synchronous load got there first
    } else if (pixels) {
        texture = Texture2D::createWithPixels(std::move(pixels), path);
        textures_[path] = texture;
    } else {
        log("TextureCache: cannot read picture %s", path.c_str());
        texture = Texture2D::create();
    }
    if (node.empty()) return;
    for (auto& callback : node.mapped()) {
        if (callback) callback(texture.get());
    }
}

void TextureCache::finishDecodes() {
    if (worker_) worker_->waitIdle();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (texture && !key.empty()) textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
    std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = (it->second.get() == texture) ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (textures_.erase(name)) return;
    textures_.erase(FileUtils::getInstance().fullPathForFilename(name));
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = (it->second->getReferenceCount() == 1) ? textures_.erase(it) : std::next(it);
    }
}

size_t TextureCache::getPendingCount() const {
    size_t n = 0;
    for (const auto& [path, callbacks] : waiting_) n += callbacks.size();
    return n;
}

void TextureCache::reset() {
    worker_.reset();
    token_ = std::make_shared<TextureCache*>(this);  // completions already posted now do nothing
    waiting_.clear();
    mainThreadDecodes_.clear();
    textures_.clear();
}

}  // namespace engine
