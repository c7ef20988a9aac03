// A list's reply text built from plain rows, one row at a time as a reply shows it: what the held
// lists' own rendering is checked against.
#pragma once

#include "gateway/ListRanks.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::string renderedRows(const std::vector<nubo::gateway::ScoreRow>& rows, std::size_t from, std::size_t to) {
    std::string out = "[";
    for (std::size_t i = from; i < to && i < rows.size(); ++i) {
        if (i != from) out += ',';
        nubo::gateway::ListRanks::appendRow(out, rows[i]);
    }
    out += ']';
    return out;
}

}  // namespace testsupport
