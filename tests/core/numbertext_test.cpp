#include "NumberText.h"

#include <gtest/gtest.h>

TEST(NumberText, NumberTest)
{
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"", true},    {"+", true},   {"-", true},    {"12", true},  {"-7", true},
        {"+3", true},  {"007", true}, {"1.5", false}, {"12a", false}, {" 5", false},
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
        {"9223372036854775808", 0},  // beyond the range stays 0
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
