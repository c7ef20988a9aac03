// The ranked rows against the plainest model of a list: a vector walked and shifted on every raise.
#include "gateway/RankedRows.h"
#include "RenderedRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

namespace {

using namespace nubo::gateway;

using Pairs = std::vector<std::pair<std::string, std::int64_t>>;
Pairs pairs(const std::vector<ScoreRow>& rows) {
    Pairs out;
    for (const auto& r : rows) out.emplace_back(r.name, r.score);
    return out;
}

// Highest first; a raise goes after every row of its score or more (it reached the score last).
void modelRaise(std::vector<ScoreRow>& rows, const ScoreRow& row, std::size_t cap) {
    const bool whole = rows.size() < cap;
    auto at = std::find_if(rows.begin(), rows.end(), [&](const ScoreRow& r) { return r.name == row.name; });
    if (at != rows.end()) {
        if (at->score >= row.score) return;
        rows.erase(at);
    } else if (!whole && (rows.empty() || row.score <= rows.back().score)) {
        return;
    }
    auto to = std::upper_bound(rows.begin(), rows.end(), row.score,
                               [](std::int64_t score, const ScoreRow& r) { return score > r.score; });
    rows.insert(to, row);
    if (!whole && rows.size() > cap) rows.pop_back();
}

TEST(RankedRowsTest, RaisesKeepTheOrderOfTheModel) {
    // Caps below, at and above the rows first assigned; scores in a narrow range, so ties are common
    // and rows keep falling out of a full list and climbing back in.
    for (std::size_t cap : {1u, 7u, 40u, 200u}) {
        std::mt19937 random(static_cast<unsigned>(cap));
        std::vector<ScoreRow> model;
        for (int i = 0; i < 40; ++i) model.push_back({"P" + std::to_string(i), 100 - i / 3});
        model.resize(std::min(model.size(), cap));
        RankedRows rows;
        rows.assign(model);
        for (int step = 0; step < 3000; ++step) {
            ScoreRow row{"P" + std::to_string(random() % 120), static_cast<std::int64_t>(80 + random() % 40)};
            const Pairs before = pairs(model);
            modelRaise(model, row, cap);
            EXPECT_EQ(rows.raise(row, cap), pairs(model) != before) << "cap " << cap << ", step " << step;
            ASSERT_EQ(pairs(rows.slice(0, cap)), pairs(model)) << "cap " << cap << ", step " << step;
            const std::size_t from = random() % (cap + 3), to = from + random() % (cap + 3);
            const std::vector<ScoreRow> part(model.begin() + static_cast<std::ptrdiff_t>(std::min(from, model.size())),
                                             model.begin() + static_cast<std::ptrdiff_t>(std::min(to, model.size())));
            ASSERT_EQ(pairs(rows.slice(from, to)), pairs(part)) << "rows " << from << " to " << to;
            ASSERT_EQ(rows.render(from, to), testsupport::renderedRows(model, from, to)) << "rows " << from << " to " << to;
        }
    }
}

TEST(RankedRowsTest, AssignKeepsTheStoresOrderOfTies) {
    RankedRows rows;
    rows.assign({{"b", 5}, {"a", 5}, {"c", 3}});
    EXPECT_EQ(pairs(rows.slice(0, 10)), (Pairs{{"b", 5}, {"a", 5}, {"c", 3}}));
    EXPECT_TRUE(rows.raise({"c", 5}, 10));  // reached 5 last: after both
    EXPECT_FALSE(rows.raise({"a", 4}, 10));
    EXPECT_EQ(pairs(rows.slice(0, 10)), (Pairs{{"b", 5}, {"a", 5}, {"c", 5}}));
    rows.assign({});
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_EQ(rows.render(0, 10), "[]");
}

}  // namespace
