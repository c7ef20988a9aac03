// Number <-> text conversions for the saved records, which hold every number as decimal text.
#pragma once

#include <string>
#include <string_view>

class NumberText {
public:
    // Decimal text of any int, the minus sign included ("-1" stays "-1": seeded maps hold it).
    static std::string fromInt(int value);

    // Reads like atoi: leading blanks, an optional sign, then digits; stops at the first other
    // character. Text without leading digits gives 0; values beyond int are clamped.
    static int toInt(std::string_view text);
};
