/*
 * Converts a tagged value to the type the caller asks for, falling back to false, zero or empty
 * when nothing fits. The conversions switch on getType(), which is the variant's index, so the
 * Type enumerators and the variant's alternatives must keep the same order. Const container access
 * leaves the value alone; non-const access may replace it.
 */
#include "engine/Value.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// Returned by reference from the const getters, so these must outlive the calls.
const ValueMap kEmptyMap;
const ValueVector kEmptyVector;
}  // namespace

bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_);
        case Type::Integer: return std::get<int>(data_) != 0;
        case Type::Double: return std::get<double>(data_) != 0.0;
        case Type::String: {
            const auto& s = std::get<std::string>(data_);
            // Only these exact texts are false: "0.0" is true, though asDouble() reads it as 0.
            return !(s.empty() || s == "0" || s == "false");
        }
        default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer: return std::get<int>(data_);
        case Type::Double: return static_cast<int>(std::get<double>(data_));
        // Takes the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
        case Type::String: return static_cast<int>(std::strtol(std::get<std::string>(data_).c_str(), nullptr, 10));
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::Integer: return std::get<int>(data_);
        case Type::Double: return std::get<double>(data_);
        case Type::String: return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
        default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer: return std::to_string(std::get<int>(data_));
        case Type::Double: {
            char buf[64];
            // Seventeen significant digits let asDouble() read the same number back; 0.1 becomes
            // "0.10000000000000001".
            std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(data_));
            return buf;
        }
        case Type::String: return std::get<std::string>(data_);
        default: return {};
    }
}

const ValueMap& Value::asValueMap() const {
    if (auto* m = std::get_if<ValueMap>(&data_)) return *m;
    return kEmptyMap;
}

const ValueVector& Value::asValueVector() const {
    if (auto* v = std::get_if<ValueVector>(&data_)) return *v;
    return kEmptyVector;
}

ValueMap& Value::asValueMap() {
    // Any other content is discarded here, even if the caller only means to read.
    if (!std::holds_alternative<ValueMap>(data_)) data_ = ValueMap{};
    return std::get<ValueMap>(data_);
}

ValueVector& Value::asValueVector() {
    if (!std::holds_alternative<ValueVector>(data_)) data_ = ValueVector{};
    return std::get<ValueVector>(data_);
}

}  // namespace engine
