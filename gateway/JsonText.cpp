// JSON string quoting and the status replies.
#include "gateway/JsonText.h"

#include <cstdio>

namespace nubo::gateway {

// Builds small JSON replies by appending to a string; the status reply passes its reason through
// the same quoting that list rows use for names, so both follow one set of escaping rules.
void JsonText::appendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 || b == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        } else {
            // Bytes from 0x80 up pass unchanged, so UTF-8 input stays UTF-8.
            out.push_back(c);
        }
    }
    out.push_back('"');
}

std::string JsonText::status(int status, std::string_view reason) {
    std::string out = "{\"status\":" + std::to_string(status);
    if (!reason.empty()) {
        out += ",\"reason\":";
        appendQuoted(out, reason);
    }
    out += "}";
    return out;
}

}  // namespace nubo::gateway
