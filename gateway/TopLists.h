// The score lists kept in memory, so a list read costs no query while no new best arrived.
#pragma once

#include "gateway/GatewayStore.h"
#include "gateway/RankedRows.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nubo::gateway {

// Holds the first `cachedRows` rows of each list with the store's mark they were read under
// (`markBesideOwnBests`), and the reply texts already rendered from them. This process's own new bests
// are raised in the held rows at once (`raise`), so a push costs no reload; any other change moves the
// mark, and the next read reloads the list: one reload at a time per list, which the other reads of it
// wait for, and without the lock held while the store answers. Pages past the cached rows are not its
// own (ListRanks holds the long lists whole), unless the list is shorter than the cache: then it is
// held whole here, and a page past its end is empty without a query. The `try*` calls never query, so
// an event loop may make them; the others may wait for the store. Safe to call from any thread.
class TopLists {
public:
    static constexpr std::size_t cachedRows = 1000;

    explicit TopLists(GatewayStore& store) : store_(store) {}

    // How a read of rows ended: answered (`out` holds them), past the cached rows of a list longer
    // than the cache (nothing read for them), or the store failed.
    enum class Read { answered, pastCache, failed };

    // A reply body, immutable once rendered: the cache and the replies being written share it.
    using Body = std::shared_ptr<const std::string>;

    // The reply body for rows [offset, offset + limit) of `gameId`: a JSON array of
    // {"hs_score": decimal text, "hs_username": name}. Reads the store again when the mark moved.
    Read render(const std::string& gameId, std::size_t offset, std::size_t limit, Body& out);
    // The same from memory only: false, with no query made, unless the list is held under the store's
    // current mark and the rows are among the cached ones or the list is held whole.
    bool tryRender(const std::string& gameId, std::size_t offset, std::size_t limit, Body& out);

    // Rows [0, limit) of `gameId` (limit at most `cachedRows`), from the same cache; false when the store failed.
    bool rows(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out);
    // The same from memory only: false, with no query made, unless the list is held under the current mark.
    bool tryRows(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out);

    // A new best of this process, committed (`setBest` said stored): raised in the held rows at once.
    void raise(const std::string& gameId, const std::string& name, std::int64_t score);

    // How many times a list was read again from the store (its mark had moved, or it was never read).
    std::uint64_t renewals() const { return renewals_.load(std::memory_order_relaxed); }

private:
    struct Snapshot {
        std::uint64_t mark = 0;
        bool loaded = false;
        bool loading = false;  // a reload is reading the store
        RankedRows rows;
        std::vector<ScoreRow> raisedMeanwhile;  // raised while loading: raised again in the new rows
        std::map<std::pair<std::size_t, std::size_t>, Body> rendered;
        // Fewer rows than the cache takes: these are all of the list.
        bool whole() const { return rows.size() < cachedRows; }
    };

    // The list held under the store's current mark, reloaded first when it is not (after waiting for
    // a reload already running); nullptr when the store failed. `lock` holds `mutex_`.
    Snapshot* current(std::unique_lock<std::mutex>& lock, const std::string& gameId);
    // The list when it is held under the store's current mark, else nullptr. The caller holds `mutex_`.
    Snapshot* held(const std::string& gameId);
    // Reads the rows again with `mutex_` (held by `lock`) released meanwhile; false when the store failed.
    bool reload(std::unique_lock<std::mutex>& lock, const std::string& gameId, Snapshot& list);
    // Rows [offset, offset + limit) of a held list (rendered once and kept when among the cached
    // ones); false when they are past the cache of a longer list.
    static bool renderHeld(Snapshot& list, std::size_t offset, std::size_t limit, Body& out);
    static void raiseRow(Snapshot& list, const ScoreRow& row);

    GatewayStore& store_;
    std::mutex mutex_;
    std::condition_variable reloaded_;
    std::map<std::string, Snapshot> lists_;
    std::atomic<std::uint64_t> renewals_{0};
};

}  // namespace nubo::gateway
