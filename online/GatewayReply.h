// Reading the gateway's JSON replies, which are outside input: a parse with a nesting limit, and text
// members taken only when they are strings of a bounded length.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <optional>
#include <string>

namespace nubo {

class GatewayReply {
public:
    // The byte limit of an account name, a token and a picture file name.
    static constexpr size_t kMaxNameBytes = 255;
    // The byte limit of any other text member (links, descriptions, ad ids).
    static constexpr size_t kMaxTextBytes = 2048;

    // Parses a whole body as JSON, comments allowed. False, with the parser's messages in errors, when it
    // does not parse or nests deeper than a reply ever needs.
    static bool parse(const std::string& body, Json::Value& out, std::string* errors = nullptr);

    // An object's text member: `fallback` when the member is absent or null, the string when it is one
    // of at most maxBytes bytes; nullopt for any other type or a longer string (a malformed reply).
    static std::optional<std::string> text(const Json::Value& object, const char* key, const std::string& fallback,
                                           size_t maxBytes);

    // The member "status" equals the integer 1 (a number; "1" as text is not a success).
    static bool isSuccess(const Json::Value& object);
};

}  // namespace nubo
