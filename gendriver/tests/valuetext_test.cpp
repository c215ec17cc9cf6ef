/*
 * Pins down how numbers become item texts, how item texts are read back as numbers, and how halves
 * are rounded, with tables of inputs and exact results.
 */
#include "gendriver/valuetext.h"

#include <gtest/gtest.h>


using namespace tarvo::gendriver;

TEST(gendriver_ValueText, FrequencyTextHasSevenSignificantDigitsAndAPoint) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {80.0f, "80"},     {0.15f, "0.15"},   {123.4567f, "123.4567"}, {80.5f, "80.5"},
        {1000.0f, "1000"}, {0.009f, "0.009"}, {2999.999f, "2999.999"}, {0.0f, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(singleText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(gendriver_ValueText, LevelTextFollowsTheDbmPattern) {
    struct Case {
        float value;
        const char* text;
    };
    // No zero stands before the point, so -0.5 gives "-.5". A tie goes away from zero here: 7.25
    // gives 7.3.
    const Case cases[] = {
        {-10.0f, "-10.0 dBm"}, {-0.5f, "-.5 dBm"}, {0.0f, ".0 dBm"},        {105.0f, "105.0 dBm"},
        {-60.0f, "-60.0 dBm"}, {7.25f, "7.3 dBm"}, {-107.0f, "-107.0 dBm"}, {3.14f, "3.1 dBm"},
    };
    for (const Case& c : cases) EXPECT_EQ(levelText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(gendriver_ValueText, NumbersAreReadLikeTheItemTextsArrive) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks are skipped even between digits, so "1 2" reads as 12. Trailing text such as " MHz"
    // or ";" is ignored, and a text without a number gives 0.
    const Case cases[] = {
        {"80.500 MHz", 80.5}, {"  -10.5", -10.5}, {"3 ", 3.0},     {"3;", 3.0}, {"", 0.0},
        {"abc", 0.0},         {"1 2", 12.0},      {"1E3", 1000.0}, {".5", 0.5}, {"+7", 7.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(readNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(gendriver_ValueText, HalvesRoundToEvenAndStayIn16Bits) {
    EXPECT_EQ(roundHalfEven16(80.5), 80);
    EXPECT_EQ(roundHalfEven16(81.5), 82);
    EXPECT_EQ(roundHalfEven16(-2.5), -2);
    // Values out of range stop at the 16-bit limits instead of wrapping round.
    EXPECT_EQ(roundHalfEven16(1e9), 32767);
    EXPECT_EQ(roundHalfEven16(-1e9), -32768);
}
