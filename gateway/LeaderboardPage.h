// The public top lists as one small HTML page, rendered on the server: no script, nothing to fetch.
#pragma once

#include "gateway/GatewayStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace nubo::gateway {

// A page of one list ("/leaderboard/normal", "/leaderboard/endless") or of both side by side ("/").
// Every name goes through `escape`, so a name is only ever text. The one style sheet is inline and
// allowed by its hash in `contentSecurityPolicy`, which allows nothing else (no script, no picture,
// no frame), so even markup that slipped through could not run or load anything.
class LeaderboardPage {
public:
    static constexpr std::size_t rowsShown = 100;

    struct List {
        std::string_view title;  // "Normal", "Endless"
        const std::vector<ScoreRow>* rows;
    };

    // The whole document; `lists` holds one or two lists, at most `rowsShown` rows of each are shown.
    static std::string render(const std::vector<List>& lists);
    // The Content-Security-Policy header value for the pages.
    static const std::string& contentSecurityPolicy();
    // `s` with &, <, >, " and ' as character references: safe as element text and as a quoted attribute.
    static std::string escape(std::string_view s);
};

}  // namespace nubo::gateway
