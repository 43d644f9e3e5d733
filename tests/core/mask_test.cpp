// Parameter masks as every reader of them sees them: items, labels, numbers, value texts, the
// parameter type, whether a store field takes numbers, the number range and the default a mask
// gives.
#include "Blocks.h"
#include "Mask.h"

#include <gtest/gtest.h>

TEST(Mask, ItemsLabelsAndNumbers)
{
    struct Case {
        const char* item;
        const char* label;
        const char* storeLabel;
        const char* value;
        long long number;
    } cases[] = {
        {"Off>0", "Off", "Off", "0", 0},
        {"Very_loud>12", "Very loud", "Very loud", "12", 12},
        {"_>0", " ", "", "0", 0},
        {"__x_>-3", "  x ", "  x", "-3", -3},
        {"plain", "plain", "plain", "", 0},
        {"a>b>7", "a", "a", "b>7", 0},
        {"n> 42abc", "n", "n", " 42abc", 42},
        {"big>99999999999999999999", "big", "big", "99999999999999999999", 0},
        {"", "", "", "", 0},
        {">5", "", "", "5", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(MaskItemLabel(c.item), c.label);
        EXPECT_EQ(MaskStoreLabel(c.item), c.storeLabel);
        EXPECT_EQ(MaskItemValue(c.item), c.value);
        EXPECT_EQ(MaskItemNumber(c.item), c.number);
    }
    EXPECT_EQ(MaskLabelName("Very loud "), "Very_loud_");

    const wxArrayString none = MaskItems("");
    EXPECT_TRUE(none.IsEmpty());
    const wxArrayString items = MaskItems("a>1,,b>2,");
    ASSERT_EQ(items.GetCount(), 4u) << "empty items are kept";
    EXPECT_EQ(items[1], "");
    EXPECT_EQ(items[2], "b>2");
    EXPECT_EQ(items[3], "");
}

TEST(Mask, ParameterTypeNumbersAndDefaults)
{
    struct Case {
        const char* mask;
        const char* key;
        int type;
        bool offersNumbers; // a store-field editor of the mask takes numbers
        const char* def;    // the default the mask gives
    } cases[] = {
        {"", "text", PT_TEXT, false, ""},
        {"", "var", PT_STORE, false, ""},
        {"", "!VARname", PT_STORE, false, ""},
        {"0~100", "level", PT_NUMBER, false, "0"},
        {"-5~5", "level", PT_NUMBER, false, "-5"},
        {"-x", "level", PT_TEXT, false, "-x"},
        {"*.wav *.mp3", "*file", PT_FILE, false, ""},
        {"Off>0,On>1", "mode", PT_LIST, false, "0"},
        {">0,On>1", "mode", PT_TEXT, false, ">0"},
        {"_Off>0,On>1", "from", PT_STORE, false, "_Off"},
        {"_Off>0,1~9", "level", PT_STORE_NUMBER, true, "_Off"},
        {"_Off>0,-9~9", "level", PT_STORE_NUMBER, true, "_Off"},
        {"_>0,-x", "level", PT_STORE, true, "_"},
        {"_a>1,b>2,3~4", "level", PT_STORE_NUMBER, false, "_a"},
        {"_a>1,,3~4", "level", PT_STORE, false, "_a"},
        {"a,b", "x", PT_TEXT, false, "a"},
        {",a", "x", PT_TEXT, false, ",a"},
        {"1~", "x", PT_NUMBER, false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(MaskParameterType(c.mask, c.key), c.type);
        EXPECT_EQ(MaskOffersNumbers(c.mask), c.offersNumbers);
        EXPECT_EQ(MaskDefault(c.mask), c.def);
    }
}

TEST(Mask, NumberRange)
{
    struct Case {
        const char* mask;
        bool ranged;
        long long low, high;
    } cases[] = {
        {"0~100", true, 0, 100},
        {"-5~5", true, -5, 5},
        {" 3~ +7x", true, 3, 7},                // blanks and a sign before either bound, text after
        {"5~", true, 5, 0},                     // a missing high bound reads 0
        {"a~b", true, 0, 0},                    // a tilde after the first character, however odd
        {"1~2~3", true, 1, 2},                  // the first tilde splits
        {"99999999999999999999~5", true, 0, 5}, // beyond 64 bits reads 0
        {"~100", false, -1, -1},                // a tilde at the start is no range
        {"~", false, -1, -1},
        {"12", false, -1, -1},
        {"", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        long long low = -1, high = -1;
        EXPECT_EQ(MaskRange(c.mask, &low, &high), c.ranged);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}
