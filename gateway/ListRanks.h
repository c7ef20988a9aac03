// Every row of the long lists, rendered once, so a page however deep costs no query.
#pragma once

#include "gateway/GatewayStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nubo::gateway {

// Holds each list it was asked for whole, as the reply text of every row in rank order, with the
// store's change mark it was read under. A page is then a slice of that text: no OFFSET, no query,
// and a page past the end is "[]" at once. When the mark moved the list is read again, whole, on the
// calling thread (a database thread, never an event loop); pages asked for while that read runs wait
// for the next one, so however many come, one read per list runs at a time. When memory runs out while
// a list is read whole, the pages waiting get the rows held before (a failure when none are): every
// page is answered. Safe from any thread.
class ListRanks {
public:
    // `ok` false when the store failed; else `body` is the JSON array of the page's rows.
    using PageDone = std::function<void(bool ok, std::string body)>;

    explicit ListRanks(GatewayStore& store) : store_(store) {}

    // Rows [offset, offset + limit) of `gameId` when the list is held under the store's current mark;
    // false, with `out` untouched, when it is not (or the mark could not be read).
    bool tryPage(const std::string& gameId, std::size_t offset, std::size_t limit, std::string& out);
    // The same rows, from memory when held under the current mark; otherwise from the next read of
    // the whole list begun after this call: run here, or by the thread whose read is already under
    // way. `done` runs exactly once, on this thread or that one. Call it off the event loops.
    void page(const std::string& gameId, std::size_t offset, std::size_t limit, PageDone done);

    // One row as a reply shows it: {"hs_score":"DECIMAL","hs_username":NAME}.
    static void appendRow(std::string& out, const ScoreRow& row) { appendRow(out, row.name, row.score); }
    static void appendRow(std::string& out, const std::string& name, std::int64_t score);

    // How many times a list was read whole.
    std::uint64_t reads() const;

private:
    // The rows of one list as the reply text "{...},{...},...", and where each row starts in it.
    struct Table {
        std::uint64_t mark = 0;
        std::string text;
        std::vector<std::size_t> starts;  // one per row, then text.size() + 1 (as if a comma followed)
        std::string slice(std::size_t offset, std::size_t limit) const;
    };
    struct Waiting {
        std::size_t offset, limit;
        PageDone done;
    };
    struct List {
        std::shared_ptr<const Table> table;
        bool reading = false;
        std::vector<Waiting> waiting;
    };

    static std::shared_ptr<const Table> render(const std::vector<ScoreRow>& rows, std::uint64_t mark);
    std::shared_ptr<const Table> held(const std::string& gameId, std::uint64_t mark);
    // Reads the list whole for the pages waiting when each read begins, until none wait.
    void readWhileWaiting(const std::string& gameId);
    // The list read whole and held; on a failed allocation the one held before (if any); nullptr when
    // the store failed.
    std::shared_ptr<const Table> readWhole(const std::string& gameId);
    // A page's slice of `table`; false when it could not be allocated.
    static bool cut(const Table& table, const Waiting& page, std::string& out);

    GatewayStore& store_;
    mutable std::mutex mutex_;
    std::map<std::string, List> lists_;
    std::uint64_t reads_ = 0;
};

}  // namespace nubo::gateway
