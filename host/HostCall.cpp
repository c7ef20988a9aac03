// Checking a host call's arguments against its JNI signature.
#include "host/HostCall.h"

#include <optional>
#include <string_view>

namespace nubo {

namespace {

// Checks a call's arguments against its JNI signature before a bridge uses them. The signature is
// walked from left to right, one parameter type per argument, and the first mismatch ends the
// check with a reason for the caller who asked for one.
constexpr std::string_view kStringType = "Ljava/lang/String;";

// Reads one parameter type at `pos` and moves past it; nullopt for a type a HostArg cannot carry.
std::optional<HostArg::Kind> readParameter(std::string_view sig, size_t& pos) {
    switch (sig[pos]) {
        case 'I': ++pos; return HostArg::Kind::Int;
        case 'Z': ++pos; return HostArg::Kind::Bool;
        case 'J': ++pos; return HostArg::Kind::Long;
        case 'L':
            if (sig.substr(pos, kStringType.size()) == kStringType) {
                pos += kStringType.size();
                return HostArg::Kind::Text;
            }
            // `pos` has not moved, so the message in fits points at the unsupported type.
            return std::nullopt;
        default: return std::nullopt;
    }
}

bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

bool HostCall::fits(char returnType, std::string* why) const {
    std::string_view sig = signature;
    if (sig.empty() || sig.front() != '(') return fail(why, "signature does not start with '('");
    size_t pos = 1;
    size_t index = 0;
    // For "(JLjava/lang/String;)V", J moves pos from 1 to 2, the 18-character string type moves it
    // to 20, and the ')' there ends the loop with index 2.
    while (pos < sig.size() && sig[pos] != ')') {
        std::optional<HostArg::Kind> kind = readParameter(sig, pos);
        if (!kind) return fail(why, "unsupported parameter type at " + std::to_string(pos));
        if (index >= args.size()) return fail(why, "too few arguments");
        if (args[index].kind() != *kind) return fail(why, "argument " + std::to_string(index) + " has the wrong kind");
        ++index;
    }
    if (pos >= sig.size()) return fail(why, "signature has no ')'");
    if (index != args.size()) return fail(why, "too many arguments");
    // Compares all that follows the ')', so extra characters after the return type are refused
    // too.
    if (sig.substr(pos + 1) != std::string_view(&returnType, 1)) {
        return fail(why, std::string("return type is not '") + returnType + "'");
    }
    return true;
}

}  // namespace nubo
