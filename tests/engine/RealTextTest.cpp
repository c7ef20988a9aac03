// Locale-free double text: what is written reads back as the same value, and only such text is read.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "engine/RealText.h"

using engine::RealText;

TEST(RealTextTest, WrittenTextReadsBackExactly) {
    const double values[] = {0.0, 1.0, -1.0, 0.1, 2.5, 1.0 / 3.0, 123456789.125, 1e-300, 6.02214076e23,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), -0.0};
    for (double v : values) {
        std::string text = RealText::format(v);
        auto back = RealText::parse(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, v) << text;
    }
    // Short values stay short.
    EXPECT_EQ(RealText::format(0.1), "0.1");
    EXPECT_EQ(RealText::format(2.5), "2.5");
    EXPECT_EQ(RealText::format(3.0), "3");
}

TEST(RealTextTest, ReadsOnlyWholeDecimalText) {
    EXPECT_EQ(RealText::parse("1.5"), 1.5);
    EXPECT_EQ(RealText::parse("-2e3"), -2000.0);
    for (const char* bad : {"", " 1", "1 ", "1.5x", "0x10", "+", "-", "1e999", "1,5", "e5"}) {
        EXPECT_FALSE(RealText::parse(bad)) << bad;
    }
}

TEST(RealTextTest, ProcessLocaleDoesNotChangeTheText) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, where one is installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(RealText::format(2.5), "2.5");
        EXPECT_EQ(RealText::parse("2.5"), 2.5);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}
