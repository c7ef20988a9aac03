// The browser's data folder: MEMFS in the page, kept in IndexedDB by the page's script (dist/web/pre.js),
// which stores all changes of a frame in one transaction. A commit waits for that transaction, the
// frame paused meanwhile (asyncify), so a save reports success only once it would survive a reload.
#include "engine/FolderSync.h"

#include <emscripten.h>

#include "engine/Log.h"

namespace engine {

namespace {

// Whether the page's frame loop runs: only a frame can be paused and resumed.
EM_JS(int, nubo_in_frame, (), { return typeof Browser !== 'undefined' && Browser.mainLoop.func ? 1 : 0; });

// Stores the data folder now: 0 once committed, else 1 with the browser's reason in `why`.
EM_ASYNC_JS(int, nubo_store_data, (char* why, int size), {
    var failure = await Module['storeData']();
    if (!failure) return 0;
    stringToUTF8(String(failure), why, size);
    return 1;
});

// The page's trace of the saves (the browser test's): the game goes on.
EM_JS(void, nubo_trace_told, (), { Module['traceSave']('told'); });

// Starts a store without waiting for it.
EM_JS(void, nubo_store_data_later, (), { Module['storeData'](); });

}  // namespace

void FolderSync::sync(const std::string&) {
    // MEMFS has nothing to sync: what lasts is the store to IndexedDB.
}

bool FolderSync::commit(const std::string&, std::string* why) {
    if (!nubo_in_frame()) {
        nubo_store_data_later();
        return true;
    }
    char failure[256] = "";
    const int failed = nubo_store_data(failure, sizeof failure);
    nubo_trace_told();
    if (!failed) return true;
    log("the data folder was not stored in IndexedDB: %s", failure);
    if (why) *why = failure;
    return false;
}

}  // namespace engine
