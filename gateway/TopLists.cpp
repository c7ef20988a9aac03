// In-memory top lists, renewed when the store's change mark of a list moves.
#include "gateway/TopLists.h"

#include "gateway/ListRanks.h"

namespace nubo::gateway {

std::string TopLists::renderRows(const std::vector<ScoreRow>& rows, std::size_t from, std::size_t to) {
    std::string out = "[";
    for (std::size_t i = from; i < to && i < rows.size(); ++i) {
        if (i != from) out += ',';
        ListRanks::appendRow(out, rows[i]);
    }
    out += ']';
    return out;
}

TopLists::Snapshot* TopLists::current(const std::string& gameId, std::uint64_t mark) {
    Snapshot& list = lists_[gameId];
    if (!list.loaded || list.mark != mark) {
        // Rows read after the mark: a write landing in between moves the mark again, so the next read
        // reloads; a list is never kept under a mark newer than its rows.
        std::vector<ScoreRow> rows;
        if (!store_.topScores(gameId, 0, cachedRows, rows)) return nullptr;
        renewals_.fetch_add(1, std::memory_order_relaxed);
        list.rows = std::move(rows);
        list.rendered.clear();
        list.mark = mark;
        list.loaded = true;
    }
    return &list;
}

bool TopLists::fresh(const std::string& gameId) {
    std::uint64_t mark = 0;
    if (!store_.changeMark(gameId, mark)) return false;
    std::lock_guard lock(mutex_);
    auto it = lists_.find(gameId);
    return it != lists_.end() && it->second.loaded && it->second.mark == mark;
}

bool TopLists::tryRender(const std::string& gameId, std::size_t offset, std::size_t limit, std::string& out) {
    std::uint64_t mark = 0;
    if (!store_.changeMark(gameId, mark)) return false;
    std::lock_guard lock(mutex_);
    auto it = lists_.find(gameId);
    if (it == lists_.end() || !it->second.loaded || it->second.mark != mark) return false;
    return renderHeld(it->second, offset, limit, out);
}

bool TopLists::rows(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) {
    std::uint64_t mark = 0;
    if (!store_.changeMark(gameId, mark)) return false;
    std::lock_guard lock(mutex_);
    Snapshot* list = current(gameId, mark);
    if (!list) return false;
    out.assign(list->rows.begin(), list->rows.begin() + static_cast<std::ptrdiff_t>(std::min(limit, list->rows.size())));
    return true;
}

bool TopLists::renderHeld(Snapshot& list, std::size_t offset, std::size_t limit, std::string& out) {
    if (offset + limit > cachedRows) {
        // Deep pages are not kept rendered: there are many, and each would stay.
        if (!list.whole()) return false;
        out = renderRows(list.rows, offset, offset + limit);
        return true;
    }
    auto key = std::make_pair(offset, limit);
    auto it = list.rendered.find(key);
    if (it == list.rendered.end()) it = list.rendered.emplace(key, renderRows(list.rows, offset, offset + limit)).first;
    out = it->second;
    return true;
}

TopLists::Read TopLists::render(const std::string& gameId, std::size_t offset, std::size_t limit, std::string& out) {
    std::uint64_t mark = 0;
    if (!store_.changeMark(gameId, mark)) return Read::failed;
    std::lock_guard lock(mutex_);
    Snapshot* list = current(gameId, mark);
    if (!list) return Read::failed;
    return renderHeld(*list, offset, limit, out) ? Read::answered : Read::pastCache;
}

}  // namespace nubo::gateway
