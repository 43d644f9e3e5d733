#include "NumberText.h"

#include <gtest/gtest.h>

TEST(NumberText, NumberTest)
{
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"", true},    {"+", true},    {"-", true},    {"12", true},   {"-7", true},
        {"+3", true},  {"007", true},  {"1.5", false}, {"12a", false}, {" 5", false},
        {"5 ", false}, {"--1", false}, {"+-1", false}, {"abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, IsNumberText(c.text)) << c.text;
}

TEST(NumberText, WholeNumberReading)
{
    struct Case {
        const char* text;
        long long value;
    } cases[] = {
        {"12abc", 12},
        {"  -42", -42},
        {"+9", 9},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", 0}, // beyond the range stays 0
        {"-9223372036854775809", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ReadWholeNumber(c.text)) << c.text;
}

TEST(NumberText, ReadsWholly)
{
    long long v = -1;
    EXPECT_TRUE(ReadsWhollyAsNumber(" 7", &v));
    EXPECT_EQ(7, v);
    EXPECT_TRUE(ReadsWhollyAsNumber("-3"));
    EXPECT_FALSE(ReadsWhollyAsNumber("7 "));
    EXPECT_FALSE(ReadsWhollyAsNumber("7x"));
    EXPECT_FALSE(ReadsWhollyAsNumber(""));
    EXPECT_FALSE(ReadsWhollyAsNumber("-"));
}

TEST(NumberText, WholeNumberFromAPositionAndItsOverflowRule)
{
    struct Case {
        const char* text;
        size_t pos;
        long long zero;  // NumberOverflow::Zero, the default
        long long clamp; // NumberOverflow::Clamp
    } cases[] = {
        {"ab-12cd", 2, -12, -12},
        {"x\n  7", 1, 7, 7},
        {"12", 2, 0, 0},
        {"12", 9, 0, 0},
        {"n 99999999999999999999", 1, 0, 9223372036854775807LL},
        {"-99999999999999999999", 0, 0, -9223372036854775807LL - 1},
        {"-9223372036854775808", 0, -9223372036854775807LL - 1, -9223372036854775807LL - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadWholeNumber(c.text, c.pos), c.zero);
        EXPECT_EQ(ReadWholeNumber(c.text, c.pos, NumberOverflow::Clamp), c.clamp);
    }
}
