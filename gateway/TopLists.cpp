// In-memory top lists: raised in place by this process's new bests, reloaded when the store's mark moves.
#include "gateway/TopLists.h"

#include <new>
#include <utility>

namespace nubo::gateway {

bool TopLists::reload(std::unique_lock<std::mutex>& lock, const std::string& gameId, Snapshot& list) {
    // The mark read before the rows: a change landing in between moves it again, so the list is read
    // once more; a list is never held under a mark newer than its rows.
    std::uint64_t mark = 0;
    if (!store_.markBesideOwnBests(gameId, mark)) return false;
    list.loading = true;
    list.raisedMeanwhile.clear();
    lock.unlock();
    std::vector<ScoreRow> rows;
    RankedRows ranked;  // ranked here, without the lock: a reader waits only for the swap
    bool ok = false;
    try {
        ok = store_.topScores(gameId, 0, cachedRows, rows);
        if (ok) ranked.assign(rows);
    } catch (const std::bad_alloc&) {
        // Out of memory: a failed read like any other, and the reads waiting for it are told.
    }
    lock.lock();
    list.loading = false;
    if (ok) {
        renewals_.fetch_add(1, std::memory_order_relaxed);
        list.rows.swap(ranked);
        // A best committed while the rows were read may be missing from them; raising one they hold
        // changes nothing (a best only rises).
        for (const auto& row : list.raisedMeanwhile) raiseRow(list, row);
        list.rendered.clear();
        list.mark = mark;
        list.loaded = true;
    }
    list.raisedMeanwhile.clear();
    reloaded_.notify_all();
    return ok;
}

TopLists::Snapshot* TopLists::current(std::unique_lock<std::mutex>& lock, const std::string& gameId) {
    for (;;) {
        std::uint64_t mark = 0;
        if (!store_.markBesideOwnBests(gameId, mark)) return nullptr;
        Snapshot& list = lists_[gameId];
        if (list.loaded && list.mark == mark) return &list;
        if (list.loading) {
            // It may have started before the change this read must see: looked at again once it ends.
            reloaded_.wait(lock, [&] { return !list.loading; });
            continue;
        }
        return reload(lock, gameId, list) ? &list : nullptr;
    }
}

TopLists::Snapshot* TopLists::held(const std::string& gameId) {
    std::uint64_t mark = 0;
    if (!store_.markBesideOwnBests(gameId, mark)) return nullptr;
    auto it = lists_.find(gameId);
    if (it == lists_.end() || !it->second.loaded || it->second.mark != mark) return nullptr;
    return &it->second;
}

void TopLists::raiseRow(Snapshot& list, const ScoreRow& row) {
    // A list shorter than the cache is all there is, so a newcomer joins it; a longer one takes it in
    // only above its last held row.
    if (list.rows.raise(row, cachedRows)) list.rendered.clear();
}

void TopLists::raise(const std::string& gameId, const std::string& name, std::int64_t score) {
    std::lock_guard lock(mutex_);
    auto it = lists_.find(gameId);
    if (it == lists_.end()) return;  // never read: its first read loads it from the store
    Snapshot& list = it->second;
    if (list.loading) list.raisedMeanwhile.push_back(ScoreRow{name, score});
    if (list.loaded) raiseRow(list, ScoreRow{name, score});
}

bool TopLists::renderHeld(Snapshot& list, std::size_t offset, std::size_t limit, Body& out) {
    if (offset + limit > cachedRows) {
        // Deep pages are not kept rendered: there are many, and each would stay.
        if (!list.whole()) return false;
        out = std::make_shared<const std::string>(list.rows.render(offset, offset + limit));
        return true;
    }
    auto key = std::make_pair(offset, limit);
    auto it = list.rendered.find(key);
    if (it == list.rendered.end())
        it = list.rendered.emplace(key, std::make_shared<const std::string>(list.rows.render(offset, offset + limit))).first;
    out = it->second;
    return true;
}

bool TopLists::tryRender(const std::string& gameId, std::size_t offset, std::size_t limit, Body& out) {
    std::lock_guard lock(mutex_);
    Snapshot* list = held(gameId);
    return list && renderHeld(*list, offset, limit, out);
}

TopLists::Read TopLists::render(const std::string& gameId, std::size_t offset, std::size_t limit, Body& out) {
    std::unique_lock lock(mutex_);
    Snapshot* list = current(lock, gameId);
    if (!list) return Read::failed;
    return renderHeld(*list, offset, limit, out) ? Read::answered : Read::pastCache;
}

bool TopLists::tryRows(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) {
    std::lock_guard lock(mutex_);
    Snapshot* list = held(gameId);
    if (!list) return false;
    out = list->rows.slice(0, limit);
    return true;
}

bool TopLists::rows(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) {
    std::unique_lock lock(mutex_);
    Snapshot* list = current(lock, gameId);
    if (!list) return false;
    out = list->rows.slice(0, limit);
    return true;
}

}  // namespace nubo::gateway
