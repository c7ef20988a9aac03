// One list's rows in rank order, raised by a new best in time logarithmic in the rows held.
#pragma once

#include "gateway/GatewayStore.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace nubo::gateway {

// Rows by score, highest first, and among rows of one score whoever reached it first first (the order
// the store lists them in). A raise finds the player's row by name and moves it, or lets a newcomer
// in, without a walk of the rows: a stream of new bests into a list of a thousand rows costs the
// process (and the lock its readers share) next to nothing per push. Not thread-safe.
class RankedRows {
public:
    // The store's rows, in its order. Strong guarantee: on std::bad_alloc the rows held stay.
    void assign(const std::vector<ScoreRow>& rows);
    // `row.name` reached `row.score`: its row rises when the score is above the one held; a name not
    // held comes in when there is room (fewer than `cap` rows), or above the last row (which then
    // drops out). False when nothing changed.
    bool raise(const ScoreRow& row, std::size_t cap);
    void swap(RankedRows& other) noexcept;

    std::size_t size() const { return rows_.size(); }
    // Rows [from, to), as far as they go.
    std::vector<ScoreRow> slice(std::size_t from, std::size_t to) const;
    // The same rendered as a reply's JSON array.
    std::string render(std::size_t from, std::size_t to) const;

private:
    struct Row {
        std::int64_t score;
        std::uint64_t reached;  // counts up: a later raise to the same score ranks after
        std::string name;
    };
    struct RankOrder {
        bool operator()(const Row& a, const Row& b) const {
            return a.score != b.score ? a.score > b.score : a.reached < b.reached;
        }
    };
    using Rows = std::set<Row, RankOrder>;

    Rows::const_iterator at(std::size_t index) const;

    Rows rows_;
    std::unordered_map<std::string, Rows::iterator> byName_;
    std::uint64_t nextReached_ = 0;
};

}  // namespace nubo::gateway
