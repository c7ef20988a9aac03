// libFuzzer target: any bytes as the content folder's two JSON files, through Content's loading.
// The input is split at its first NUL: before it ads.json, after it promotions.json.
#include "gateway/Content.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using nubo::gateway::Content;
using nubo::gateway::Picture;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    auto nul = all.find('\0');
    std::string ads = all.substr(0, nul);
    std::string promotions = nul == std::string::npos ? "[]" : all.substr(nul + 1);
    Content::Folders pictures;
    for (const char* folder : {"hd", "sd"}) pictures[folder]["p.png"] = Picture{"abc", "image/png"};
    std::string error;
    // Loading must never throw or crash; a refusal always says why.
    auto c = Content::fromTexts(ads, promotions, pictures, error);
    if (!c && error.empty()) std::abort();
    if (c && (c->adsReply().empty() || c->adsReply().front() != '[' || c->promotionsReply().front() != '['))
        std::abort();
    return 0;
}
