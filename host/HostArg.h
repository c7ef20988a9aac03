// One argument of a call out to the host: a text, a 32-bit int, a boolean or a 64-bit long, matching the
// JNI signature letters "Ljava/lang/String;", "I", "Z" and "J".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace nubo {

class HostArg {
public:
    enum class Kind { Text, Int, Bool, Long };

    // Named makers instead of overloaded constructors, so a literal never lands in the wrong kind
    // ("abc" as a bool, 70000 as a long or an int by accident).
    static HostArg text(std::string v) { return HostArg(std::move(v)); }
    static HostArg integer(int32_t v) { return HostArg(v); }
    static HostArg boolean(bool v) { return HostArg(v); }
    static HostArg longInteger(int64_t v) { return HostArg(v); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // Each gives the value when the kind matches and an empty or zero value otherwise.
    const std::string& asText() const;
    int32_t asInt() const { return kind() == Kind::Int ? std::get<int32_t>(value_) : 0; }
    bool asBool() const { return kind() == Kind::Bool && std::get<bool>(value_); }
    int64_t asLong() const { return kind() == Kind::Long ? std::get<int64_t>(value_) : 0; }

    // "text", "2", "true", "70000": how tests and logs show an argument.
    std::string toString() const;

    bool operator==(const HostArg& o) const = default;

private:
    template <class T>
    explicit HostArg(T v) : value_(std::move(v)) {}

    std::variant<std::string, int32_t, bool, int64_t> value_;  // order follows Kind
};

}  // namespace nubo
