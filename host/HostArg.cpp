// How a host call argument reads back as text.
#include "host/HostArg.h"

namespace nubo {

const std::string& HostArg::asText() const {
    static const std::string empty;
    return kind() == Kind::Text ? std::get<std::string>(value_) : empty;
}

std::string HostArg::toString() const {
    switch (kind()) {
        case Kind::Text: return asText();
        case Kind::Int: return std::to_string(asInt());
        case Kind::Bool: return asBool() ? "true" : "false";
        case Kind::Long: return std::to_string(asLong());
    }
    return {};
}

}  // namespace nubo
