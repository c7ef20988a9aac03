// The rating page and sharing on the social network, handed to the host.
#pragma once

#include <string>

namespace nubo {

class FBSystem {
public:
    static FBSystem* system();

    // The game's rating page.
    void showRate();
    // Shares a text ("I got %d scores").
    void showShareOpenGraph(const std::string& text);
    // The maker's page on the social network.
    void showPage(const std::string& pageId);
};

}  // namespace nubo
