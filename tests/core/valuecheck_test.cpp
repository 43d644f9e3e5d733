/*
 * Checks the value rules without a window: IsValidVarName on single names, and IsValidValue on a
 * value with its parameter type and a parsed ParamMask, each table row carrying the expected
 * verdict.
 */
#include "Blocks.h"
#include "CodeGen.h"
#include "Mask.h"

#include <gtest/gtest.h>

// Only ASCII letters, digits and underscores pass, and the shown rows accept a leading digit and
// the empty name. A space, a dash, an umlaut, "$" or a tab makes a name fail.
TEST(ValueChecks, VarNames)
{
    for (const char* ok : {"count_2", "2count", "", "_", "ABCxyz09"})
        EXPECT_TRUE(IsValidVarName(ok)) << ok;
    for (const wxString& bad : {wxString("my var"), wxString("a-b"), wxString::FromUTF8("zähler"),
                                wxString("x$"), wxString("tab\t")})
        EXPECT_FALSE(IsValidVarName(bad)) << bad;
}

// For PT_NUMBER a value is digits with at most one leading sign, or nothing, and must lie in the
// "low~high" range, where either end may be open; a mask without "~" such as "0" or "5" sets no
// range. PT_STORE_NUMBER also accepts a variable name and takes its range from the entry after the
// comma, so "1~9" rejects 12 and the empty value. The text, file, list and store types accept any
// of the shown values.
TEST(ValueChecks, ValuesByTypeAndMask)
{
    struct Case {
        const char* value;
        int type;
        const char* mask;
        bool valid;
    } cases[] = {
        {"50", PT_NUMBER, "0~100", true},
        {"0", PT_NUMBER, "0~100", true},
        {"100", PT_NUMBER, "0~100", true},
        {"", PT_NUMBER, "0~100", true},
        // A sign without digits is no number, though it would read as 0.
        {"-", PT_NUMBER, "0~100", false},
        {"+", PT_NUMBER, "0~100", false},
        {"-", PT_NUMBER, "", false},
        {"101", PT_NUMBER, "0~100", false},
        {"-1", PT_NUMBER, "0~100", false},
        {"abc", PT_NUMBER, "0~100", false},
        {" 5", PT_NUMBER, "0~100", false},
        {"+7", PT_NUMBER, "-10~10", true},
        {"-11", PT_NUMBER, "-10~10", false},
        {"99999", PT_NUMBER, "~100", true},
        {"-4", PT_NUMBER, "~100", true},
        {"0", PT_NUMBER, "5~", false},
        {"3", PT_NUMBER, "5~", false},
        {"123", PT_NUMBER, "0", true},
        {"5", PT_STORE_NUMBER, "_Off>0,1~9", true},
        {"12", PT_STORE_NUMBER, "_Off>0,1~9", false},
        {"level_2", PT_STORE_NUMBER, "_Off>0,1~9", true},
        {"a b", PT_STORE_NUMBER, "_Off>0,1~9", false},
        {"-", PT_STORE_NUMBER, "_>0,0~600000", false},
        {"+", PT_STORE_NUMBER, "_>0,0~600000", false},
        {"-0", PT_STORE_NUMBER, "_>0,0~600000", true},
        {"", PT_STORE_NUMBER, "_Off>0,1~9", false}, // the empty value reads 0, below the range
        {"77", PT_STORE_NUMBER, "_Off>0,5", true},
        {"any thing", PT_TEXT, "0~1", true},
        {"x y", PT_FILE, "*.wav", true},
        {"zz", PT_LIST, "Off>0,On>1", true},
        {"a b", PT_STORE, "_>0,Timer>1", true},
    };
    // The mask text is parsed afresh for each row, so the rows share no state.
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidValue(c.value, c.type, ParamMask(c.mask)))
            << "'" << c.value << "' type " << c.type << " mask '" << c.mask << "'";
}
