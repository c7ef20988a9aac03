// What makes a player name acceptable, and when two names look alike.
#pragma once

#include <string>

namespace nubo::gateway {

// Names come from outside as UTF-8 (the parser has already refused bad UTF-8 and C0 controls). A name
// is kept in Unicode normal form C, so the same letters typed as different code point sequences are
// the same account. Two names whose confusable skeletons (Unicode TR 39, from ICU) are equal look the
// same to a reader; only the first of them may be made. Safe on any thread.
class NameRules {
public:
    static constexpr std::size_t maxNameBytes = 32;

    // The name in NFC, when it is 1..maxNameBytes bytes in that form, holds no control, format
    // (zero-width, bidirectional), separator, surrogate or unassigned code point, and neither starts
    // nor ends with white space. False (and `out` untouched) otherwise.
    static bool normalise(const std::string& name, std::string& out);
    // The TR 39 skeleton of an accepted name; "" when ICU could not make one.
    static std::string skeleton(const std::string& name);
};

}  // namespace nubo::gateway
