// Rows in a tree by rank, and an index by name into it.
#include "gateway/RankedRows.h"

#include "gateway/ListRanks.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace nubo::gateway {

void RankedRows::assign(const std::vector<ScoreRow>& rows) {
    Rows ranked;
    std::unordered_map<std::string, Rows::iterator> byName;
    byName.reserve(rows.size());
    std::uint64_t reached = 0;
    for (const ScoreRow& r : rows) {
        auto it = ranked.emplace_hint(ranked.end(), Row{r.score, reached++, r.name});
        byName.emplace(r.name, it);
    }
    rows_.swap(ranked);
    byName_.swap(byName);
    nextReached_ = reached;
}

bool RankedRows::raise(const ScoreRow& row, std::size_t cap) {
    if (auto known = byName_.find(row.name); known != byName_.end()) {
        if (known->second->score >= row.score) return false;
        // Moved as it is: no allocation, and the name's entry points at the same row.
        auto node = rows_.extract(known->second);
        node.value().score = row.score;
        node.value().reached = nextReached_++;
        known->second = rows_.insert(std::move(node)).position;
        return true;
    }
    if (rows_.size() < cap) {
        // The name's entry first: should either allocation fail, the rows and the index still agree.
        auto entry = byName_.emplace(row.name, rows_.end()).first;
        try {
            entry->second = rows_.insert(Row{row.score, nextReached_++, row.name}).first;
        } catch (...) {
            byName_.erase(entry);
            throw;
        }
        return true;
    }
    if (rows_.empty() || row.score <= std::prev(rows_.end())->score) return false;
    // The last row's place is taken: its node and its name's entry are reused for the newcomer (the
    // copies made before anything moves, so a failed allocation changes nothing).
    Row newcomer{row.score, nextReached_, row.name};
    std::string key = row.name;
    ++nextReached_;
    auto node = rows_.extract(std::prev(rows_.end()));
    auto entry = byName_.extract(node.value().name);
    node.value() = std::move(newcomer);
    entry.key() = std::move(key);
    entry.mapped() = rows_.insert(std::move(node)).position;
    byName_.insert(std::move(entry));
    return true;
}

void RankedRows::swap(RankedRows& other) noexcept {
    rows_.swap(other.rows_);
    byName_.swap(other.byName_);
    std::swap(nextReached_, other.nextReached_);
}

RankedRows::Rows::const_iterator RankedRows::at(std::size_t index) const {
    if (index >= rows_.size()) return rows_.end();
    // From whichever end is nearer: a page near the end of a thousand rows walks a few.
    if (index <= rows_.size() / 2) return std::next(rows_.begin(), static_cast<std::ptrdiff_t>(index));
    return std::prev(rows_.end(), static_cast<std::ptrdiff_t>(rows_.size() - index));
}

std::vector<ScoreRow> RankedRows::slice(std::size_t from, std::size_t to) const {
    std::vector<ScoreRow> out;
    if (from >= to) return out;
    out.reserve(std::min(to, rows_.size()) - std::min(from, rows_.size()));
    for (auto it = at(from); it != rows_.end() && from < to; ++it, ++from) out.push_back(ScoreRow{it->name, it->score});
    return out;
}

std::string RankedRows::render(std::size_t from, std::size_t to) const {
    std::string out = "[";
    for (auto it = at(from); it != rows_.end() && from < to; ++it, ++from) {
        if (out.size() > 1) out += ',';
        ListRanks::appendRow(out, it->name, it->score);
    }
    out += ']';
    return out;
}

}  // namespace nubo::gateway
