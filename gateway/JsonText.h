// Small JSON writing helpers for the replies that are built on every request.
#pragma once

#include <string>
#include <string_view>

namespace nubo::gateway {

class JsonText {
public:
    // Appends `s` as a JSON string literal (quotes included) to `out`.
    static void appendQuoted(std::string& out, std::string_view s);
    // {"status":N} or, with a reason, {"status":N,"reason":"..."}.
    static std::string status(int status, std::string_view reason = {});
};

}  // namespace nubo::gateway
