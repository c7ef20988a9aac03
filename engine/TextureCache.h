// Textures by file: each picture is decoded once and shared. Synchronous loads decode at once on the
// main thread; asynchronous loads decode on a worker thread and complete on the main thread.
//
// Asynchronous completion: the callback runs on the main thread at the start of a later frame (through
// MainThreadQueue), never inside addImageAsync, and exactly once per request: with the texture, or, when
// the picture is missing or cannot be decoded, with an EMPTY texture (never nullptr; isEmpty() is true)
// after a log line naming the picture. So no caller waits for ever. Requests for a picture already being
// decoded share that decode and complete in the order they were made.
//
// Shutdown: reset() and the destructor stop the worker (a decode in progress finishes, queued ones are
// dropped) and join it; callbacks not yet delivered are then never called.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace engine {

class TextureCache {
public:
    using Callback = std::function<void(Texture2D* texture)>;

    // The cache the game uses.
    static TextureCache& getInstance();

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A resource name or full path. nullptr, and a log line naming it, when it cannot be read.
    Texture2D* addImage(const std::string& name);
    void addImageAsync(const std::string& name, Callback callback);
    // Keeps a texture made elsewhere under a key of the caller's choosing.
    void addTexture(Texture2D* texture, const std::string& key);

    // The cached texture for a name (resolved as addImage would) or key; nullptr when not cached.
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    // Drops the textures that nothing but the cache holds.
    void removeUnusedTextures();
    size_t getTextureCount() const { return textures_.size(); }
    // Asynchronous requests not yet completed.
    size_t getPendingCount() const;
    // Main thread: blocks until the worker has decoded every picture asked for so far and posted its
    // result, so all of them complete at the start of the next frame. Headless runs call it at each
    // frame boundary, which makes the frame a load completes on depend on nothing but the frame it
    // was asked on; the window leaves the worker to run in the background.
    void finishDecodes();

    // Stops the worker, forgets every texture and every undelivered callback.
    void reset();

private:
    class Worker;  // the decoding thread and its queue
    void complete(const std::string& path, std::unique_ptr<TexturePixels> pixels);
    void postMainThreadDecode();
    std::string keyFor(const std::string& name) const;

    std::map<std::string, RefPtr<Texture2D>> textures_;       // by full path (or caller's key)
    std::map<std::string, std::vector<Callback>> waiting_;    // by full path, main thread only
    std::deque<std::string> mainThreadDecodes_;  // without a worker: decoded one per frame, in order

    // Handed to completions posted by the worker; they do nothing once it has been replaced.
    std::shared_ptr<TextureCache*> token_;
    std::unique_ptr<Worker> worker_;  // made on the first asynchronous request
};

}  // namespace engine
