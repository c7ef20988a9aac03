// The long lists held whole in memory, read again when their change mark moves.
#include "gateway/ListRanks.h"

#include "gateway/JsonText.h"

#include <limits>
#include <new>

namespace nubo::gateway {

namespace {

// A list read whole: as many rows as the database holds (both stores take it as a 64-bit LIMIT).
constexpr auto everyRow = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());

}  // namespace

void ListRanks::appendRow(std::string& out, const std::string& name, std::int64_t score) {
    out += "{\"hs_score\":\"";
    out += std::to_string(score);
    out += "\",\"hs_username\":";
    JsonText::appendQuoted(out, name);
    out += '}';
}

std::string ListRanks::Table::slice(std::size_t offset, std::size_t limit) const {
    const std::size_t rows = starts.size() - 1;
    if (offset >= rows || limit == 0) return "[]";
    const std::size_t end = limit < rows - offset ? offset + limit : rows;
    const std::size_t from = starts[offset];
    const std::size_t length = starts[end] - 1 - from;
    std::string out;
    out.reserve(length + 2);
    out += '[';
    out.append(text, from, length);
    out += ']';
    return out;
}

std::shared_ptr<const ListRanks::Table> ListRanks::render(const std::vector<ScoreRow>& rows, std::uint64_t mark) {
    auto table = std::make_shared<Table>();
    table->mark = mark;
    table->starts.reserve(rows.size() + 1);
    for (const ScoreRow& row : rows) {
        if (!table->text.empty()) table->text += ',';
        table->starts.push_back(table->text.size());
        appendRow(table->text, row);
    }
    table->starts.push_back(table->text.size() + 1);
    table->text.shrink_to_fit();
    return table;
}

std::shared_ptr<const ListRanks::Table> ListRanks::held(const std::string& gameId, std::uint64_t mark) {
    std::lock_guard lock(mutex_);
    auto it = lists_.find(gameId);
    if (it == lists_.end() || !it->second.table || it->second.table->mark != mark) return nullptr;
    return it->second.table;
}

bool ListRanks::tryPage(const std::string& gameId, std::size_t offset, std::size_t limit, std::string& out) {
    std::uint64_t mark = 0;
    if (!store_.changeMark(gameId, mark)) return false;
    // The slice is cut outside the lock: the table stays alive as long as it is held here.
    std::shared_ptr<const Table> table = held(gameId, mark);
    if (!table) return false;
    out = table->slice(offset, limit);
    return true;
}

void ListRanks::page(const std::string& gameId, std::size_t offset, std::size_t limit, PageDone done) {
    std::string body;
    if (tryPage(gameId, offset, limit, body)) return done(true, std::move(body));
    {
        std::lock_guard lock(mutex_);
        List& list = lists_[gameId];
        list.waiting.push_back(Waiting{offset, limit, std::move(done)});
        if (list.reading) return;  // the read under way answers it, or the one after it
        list.reading = true;
    }
    readWhileWaiting(gameId);
}

void ListRanks::readWhileWaiting(const std::string& gameId) {
    for (;;) {
        // Only the pages asked for before this read began: rows read now are at least as new as each
        // of them. Pages coming meanwhile wait for the next round.
        std::vector<Waiting> batch;
        {
            std::lock_guard lock(mutex_);
            List& list = lists_[gameId];
            batch.swap(list.waiting);
            if (batch.empty()) {
                list.reading = false;
                return;
            }
        }
        std::shared_ptr<const Table> table = readWhole(gameId);
        for (Waiting& w : batch) {
            std::string body;
            const bool ok = table && cut(*table, w, body);
            w.done(ok, std::move(body));
        }
    }
}

std::shared_ptr<const ListRanks::Table> ListRanks::readWhole(const std::string& gameId) {
    // The mark before the rows: a write landing in between moves it again, so the next page reads
    // again; a table is never kept under a mark newer than its rows.
    try {
        std::uint64_t mark = 0;
        std::vector<ScoreRow> rows;
        if (store_.changeMark(gameId, mark) && store_.topScores(gameId, 0, everyRow, rows)) {
            auto table = render(rows, mark);
            std::lock_guard lock(mutex_);
            lists_[gameId].table = table;
            ++reads_;
            return table;
        }
    } catch (const std::bad_alloc&) {
        // A long list may not fit in memory once more beside the one held: the pages waiting are
        // answered from that one, as it was before the change, rather than left waiting.
        std::lock_guard lock(mutex_);
        return lists_[gameId].table;
    }
    return nullptr;
}

bool ListRanks::cut(const Table& table, const Waiting& page, std::string& out) {
    try {
        out = table.slice(page.offset, page.limit);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::uint64_t ListRanks::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

}  // namespace nubo::gateway
