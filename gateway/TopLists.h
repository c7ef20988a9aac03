// The score lists kept in memory, so a list read costs no query while no new best arrived.
#pragma once

#include "gateway/GatewayStore.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nubo::gateway {

// Holds the first `cachedRows` rows of each list with the store's change mark they were read under,
// and the reply texts already rendered from them. A read first asks the store for the list's mark
// (an in-memory counter on SQLite, one indexed row on PostgreSQL) and reloads only when it moved.
// Pages past the cached rows are not its own (ListRanks holds the long lists whole), unless the list
// is shorter than the cache: then it is held whole here, and a page past its end is empty without a
// query. Safe to call from any thread.
class TopLists {
public:
    static constexpr std::size_t cachedRows = 1000;

    explicit TopLists(GatewayStore& store) : store_(store) {}

    // How a read of rows ended: answered (`out` holds them), past the cached rows of a list longer
    // than the cache (nothing read for them), or the store failed.
    enum class Read { answered, pastCache, failed };

    // The reply body for rows [offset, offset + limit) of `gameId`: a JSON array of
    // {"hs_score": decimal text, "hs_username": name}. Reads the store again when the mark moved.
    Read render(const std::string& gameId, std::size_t offset, std::size_t limit, std::string& out);
    // The same from memory only: false, with no query made, unless the list is held under the store's
    // current mark and the rows are among the cached ones or the list is held whole.
    bool tryRender(const std::string& gameId, std::size_t offset, std::size_t limit, std::string& out);

    // True when `gameId`'s rows are held under the store's current mark, so reading them needs no query.
    bool fresh(const std::string& gameId);
    // Rows [0, limit) of `gameId` (limit at most `cachedRows`), from the same cache; false when the store failed.
    bool rows(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out);

    // How many times a list was read again from the store (its mark had moved, or it was never read).
    std::uint64_t renewals() const { return renewals_.load(std::memory_order_relaxed); }

    static std::string renderRows(const std::vector<ScoreRow>& rows, std::size_t from, std::size_t to);

private:
    struct Snapshot {
        std::uint64_t mark = 0;
        bool loaded = false;
        std::vector<ScoreRow> rows;
        std::map<std::pair<std::size_t, std::size_t>, std::string> rendered;
        // Fewer rows than the cache takes: these are all of the list.
        bool whole() const { return rows.size() < cachedRows; }
    };

    // The list's snapshot, reloaded unless it was read under `mark` (read before `mutex_` was taken,
    // which the caller holds); nullptr when the store failed.
    Snapshot* current(const std::string& gameId, std::uint64_t mark);
    // Rows [offset, offset + limit) of a list held under its mark (the caller holds `mutex_`); false
    // when they are past the cache of a longer list.
    static bool renderHeld(Snapshot& list, std::size_t offset, std::size_t limit, std::string& out);

    GatewayStore& store_;
    std::mutex mutex_;
    std::map<std::string, Snapshot> lists_;
    std::atomic<std::uint64_t> renewals_{0};
};

}  // namespace nubo::gateway
