// libFuzzer target: any bytes as a request target through the gateway's request parser.
#include "gateway/RequestParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using nubo::gateway::RequestParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view target(reinterpret_cast<const char*>(data), size);
    auto r = RequestParser::parse(target);
    if (!r.ok) {
        if (r.reason.empty()) std::abort();
        return 0;
    }
    // What passed must hold to the rules: clean UTF-8 everywhere, bounded and unique names.
    if (!RequestParser::isUtf8(r.path) || RequestParser::hasControl(r.path)) std::abort();
    if (r.params.size() > RequestParser::maxParams) std::abort();
    for (std::size_t i = 0; i < r.params.size(); ++i) {
        const auto& [name, value] = r.params[i];
        if (name.empty() || name.size() > RequestParser::maxNameBytes || value.size() > RequestParser::maxValueBytes)
            std::abort();
        if (!RequestParser::isUtf8(name) || !RequestParser::isUtf8(value) || RequestParser::hasControl(value))
            std::abort();
        if (r.find(name) != &r.params[i].second) std::abort();
    }
    // Decoding never makes text longer.
    std::string once;
    if (RequestParser::percentDecode(target, false, once) && once.size() > target.size()) std::abort();
    return 0;
}
