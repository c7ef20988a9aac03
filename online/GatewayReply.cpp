// Parsing and reading the gateway's JSON replies.
#include "online/GatewayReply.h"

#include <json/reader.h>

#include <memory>

namespace nubo {

// Turns a reply body into a JSON value and reads single members from it, reporting malformed
// content through return values. Callers parse first and go on only when that returns true; text
// then tells a missing member (the fallback) from a wrong one (nullopt).
bool GatewayReply::parse(const std::string& body, Json::Value& out, std::string* errors) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    builder["stackLimit"] = 32;  // replies are two levels deep
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string messages;
    // Clears what the caller's value held before, so an earlier reply cannot show through.
    out = Json::Value();
    bool ok = false;
    try {
        ok = reader->parse(body.data(), body.data() + body.size(), &out, &messages);
    } catch (const Json::Exception& e) {
        // The reader throws, rather than failing, on nesting past the stack limit.
        messages = e.what();
        out = Json::Value();
    }
    if (errors) *errors = messages;
    return ok;
}

std::optional<std::string> GatewayReply::text(const Json::Value& object, const char* key, const std::string& fallback,
                                              size_t maxBytes) {
    if (!object.isObject()) return std::nullopt;
    // find gives a null pointer for an absent key, which keeps absence apart from a wrong type.
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (!member || member->isNull()) return fallback;
    if (!member->isString()) return std::nullopt;
    std::string value = member->asString();
    // The limit itself is allowed: with 255, a text of 255 bytes passes and one of 256 does not.
    if (value.size() > maxBytes) return std::nullopt;
    return value;
}

bool GatewayReply::isSuccess(const Json::Value& object) {
    if (!object.isObject()) return false;
    const Json::Value& status = object["status"];
    return status.isNumeric() && status.isIntegral() && status.asLargestInt() == 1;
}

}  // namespace nubo
