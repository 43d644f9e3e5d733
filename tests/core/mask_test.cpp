// Parameter masks as every reader of them sees them: items, labels, numbers, value texts, the
// parameter type, whether a value may be a number, the number range and the default a mask gives;
// and the readers of one mask (its type, its range, the value check and the worksheet's checks)
// agreeing on which values it takes.
#include "Blocks.h"
#include "CodeGen.h"
#include "FileExistsCache.h"
#include "Mask.h"
#include "ParamChecks.h"
#include "ToolFixture.h"

#include <gtest/gtest.h>

#include <vector>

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
        bool numbers;    // a value may be a number
        const char* def; // the default the mask gives
    } cases[] = {
        {"", "text", PT_TEXT, false, ""},
        {"", "var", PT_STORE, false, ""},
        {"", "!VARname", PT_STORE, false, ""},
        {"0~100", "level", PT_NUMBER, true, "0"},
        {"-5~5", "level", PT_NUMBER, true, "-5"},
        {"-x", "level", PT_TEXT, false, "-x"},
        {"*.wav *.mp3", "*file", PT_FILE, false, ""},
        {"Off>0,On>1", "mode", PT_LIST, false, "0"},
        {"Off>0,-5~5", "mode", PT_LIST, false, "0"},
        {">0,On>1", "mode", PT_TEXT, false, ">0"},
        {"_Off>0,On>1", "from", PT_STORE, false, "_Off"},
        {"_Off>0,1~9", "level", PT_STORE_NUMBER, true, "_Off"},
        {"_Off>0,-9~9", "level", PT_STORE_NUMBER, true, "_Off"},
        // "-x" is no number, so the mask takes none.
        {"_>0,-x", "level", PT_STORE, false, "_"},
        // A number item after the second takes numbers as well as one right after the first.
        {"_a>1,b>2,3~4", "level", PT_STORE_NUMBER, true, "_a"},
        {"_a>1,,3~4", "level", PT_STORE, false, "_a"},
        {"a,b", "x", PT_TEXT, false, "a"},
        {",a", "x", PT_TEXT, false, ",a"},
        {"1~", "x", PT_NUMBER, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const ParamMask mask(c.mask);
        EXPECT_EQ(mask.Text(), c.mask);
        EXPECT_EQ(mask.Type(c.key), c.type);
        EXPECT_EQ(mask.TakesNumbers(), c.numbers);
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

// Each mask through every reader that decides what it takes: the kind's parameter type, the range
// of its numbers, whether it takes numbers, the value check of the grid and the editors, and the
// worksheet's check of a stored value. A store mask's numbers are those of its first item that
// begins with a number, wherever it stands, and their range is that item's.
TEST(Mask, EveryReaderTakesTheSameValues)
{
    struct Case {
        const char* mask;
        int type;
        bool numbers;
        bool ranged;
        long long low, high;
        std::vector<const char*> taken;
        std::vector<const char*> refused;
    } cases[] = {
        // The range stands in the third item: 5..10, not 0..10 read from the second.
        {"_A>0,_B>1,5~10",
         PT_STORE_NUMBER,
         true,
         true,
         5,
         10,
         {"5", "10", "x_1"},
         {"0", "4", "11", "a b", "-"}},
        // "-x" is no number: a store field, where any text goes.
        {"_A>0,-x", PT_STORE, false, false, 0, 0, {"5", "a b", "-", "-x"}, {}},
        {"_>0,,5~10", PT_STORE, false, false, 0, 0, {"3", "a b"}, {}},
        {"_Off>0,5", PT_STORE_NUMBER, true, false, 0, 0, {"-77", "77", "x"}, {"a b", "+"}},
        {"_>0,1~5,10~20", PT_STORE_NUMBER, true, true, 1, 5, {"1", "5", "n"}, {"0", "15"}},
        {"_>0,-9~-1", PT_STORE_NUMBER, true, true, -9, -1, {"-9", "-1"}, {"0", "-10"}},
        // The demo targets' masks.
        {"_>0,0~600000",
         PT_STORE_NUMBER,
         true,
         true,
         0,
         600000,
         {"0", "600000", "wait_ms", "-0"},
         {"-1", "600001", "+", "a b"}},
        {"_>0,-1000000~1000000",
         PT_STORE_NUMBER,
         true,
         true,
         -1000000,
         1000000,
         {"-1000000", "+1000000"},
         {"1000001", "-"}},
        {"_>0,millis()>1,buttons()>2", PT_STORE, false, false, 0, 0, {"millis()", "7", "a b"}, {}},
        {"Off>0,On>1", PT_LIST, false, false, 0, 0, {"1", "7", "x"}, {}},
        {"0~100", PT_NUMBER, true, true, 0, 100, {"0", "+100"}, {"101", "-1", "x", "-"}},
        {"-1000~1000", PT_NUMBER, true, true, -1000, 1000, {"-1000", "1000"}, {"-1001"}},
        {"5", PT_NUMBER, true, false, 0, 0, {"-3", "99999"}, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ToolFixture tools;
        ToolInfo* tool = tools.Add("action", "probe", {{"P", "level", c.mask, ""}});
        const ParamMask& mask = tool->Mask(0);
        EXPECT_EQ(tool->ParameterType(0), c.type);
        EXPECT_EQ(mask.TakesNumbers(), c.numbers);
        EXPECT_EQ(mask.Ranged(), c.ranged);
        if (c.ranged) {
            EXPECT_EQ(mask.Low(), c.low);
            EXPECT_EQ(mask.High(), c.high);
        }
        for (const bool take : {true, false}) {
            for (const char* value : take ? c.taken : c.refused) {
                SCOPED_TRACE(value);
                EXPECT_EQ(IsValidValue(value, c.type, mask), take) << "the value check";
                // The checks look at a number parameter's emptiness only: the grid shows a stored
                // number outside the range held to it.
                if (c.type == PT_NUMBER)
                    continue;
                Block list;
                auto* block = new Block(wxPoint(0, 0), tool);
                block->SetParameter(0, value);
                list.Append(block, nullptr);
                FileExistsCache files;
                EXPECT_EQ(CheckBlockList(&list, &list, files, SystemNames()), take ? 0 : 1)
                    << "the check";
                list.DeleteTree();
            }
        }
    }
}
