// Character decoding, folding, wildcard matching and the text search of the help library.
#include "tllib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

std::string Take(char* s)
{
    std::string r = s ? s : "<null>";
    free(s);
    return r;
}

} // namespace

TEST(HelpText, DecodesOneCharacter)
{
    const struct {
        const char* text;
        uint32_t code;
        int length;
        bool wellformed;
    } rows[] = {
        {"A", 'A', 1, true},
        {"\xC3\xA9", 0xE9, 2, true},            // é
        {"\xE2\x82\xAC", 0x20AC, 3, true},      // €
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true}, // emoji
        // The edges of each lead byte's range of second bytes.
        {"\xC2\x80", 0x80, 2, true},
        {"\xDF\xBF", 0x7FF, 2, true},
        {"\xE0\xA0\x80", 0x800, 3, true},
        {"\xE0\x9F\xBF", 0xE0, 1, false}, // overlong
        {"\xEC\xBF\xBF", 0xCFFF, 3, true},
        {"\xED\x9F\xBF", 0xD7FF, 3, true},
        {"\xEE\x80\x80", 0xE000, 3, true},
        {"\xEF\xBF\xBF", 0xFFFF, 3, true},
        {"\xF0\x90\x80\x80", 0x10000, 4, true},
        {"\xF0\x8F\xBF\xBF", 0xF0, 1, false}, // overlong
        {"\xF3\xBF\xBF\xBF", 0xFFFFF, 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"\xC1\x81", 0xC1, 1, false},         // overlong lead byte
        {"\xC3", 0xC3, 1, false},             // cut short by the end of the text
        {"\xE0\x80\x80", 0xE0, 1, false},     // E0 needs A0-BF next
        {"\xED\xA0\x80", 0xED, 1, false},     // surrogate
        {"\xF4\x90\x80\x80", 0xF4, 1, false}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", 0xF5, 1, false},
        {"\x80", 0x80, 1, false}, // lone continuation byte
        {"\xE2\x82"
         "A",
         0xE2, 1, false},
    };
    for (const auto& r : rows) {
        int len = 0;
        bool ok = !r.wellformed;
        EXPECT_EQ(r.code, utf8_char(r.text, &len, &ok)) << r.text;
        EXPECT_EQ(r.length, len) << r.text;
        EXPECT_EQ(r.wellformed, ok) << r.text;
    }
    int len = 0;
    EXPECT_EQ(0x20ACu, utf8_char("\xE2\x82\xAC", &len)); // the well-formed output is optional
}

TEST(HelpText, FoldingTable)
{
    // Rows of the table, in order, with the lengths that keep case changes length-neutral.
    EXPECT_STREQ("A", chardef[0][0]);
    EXPECT_STREQ("\u00C5", chardef[6][0]);
    EXPECT_STREQ("\u0110", chardef[12][0]);
    EXPECT_STREQ("D", chardef[12][2]);
    EXPECT_STREQ("", chardef[42][0]);
    EXPECT_STREQ("\u00DF", chardef[42][1]);
    EXPECT_STREQ("sz", chardef[42][3]);
    EXPECT_STREQ("z", chardef[54][1]);
    for (int r = 0; r < TL_CHARDEF_ROWS; ++r) {
        EXPECT_EQ(strlen(chardef[r][0]) == 0 ? 0 : strlen(chardef[r][1]), strlen(chardef[r][0]))
            << r;
        EXPECT_EQ(strlen(chardef[r][2]) == 0 ? 0 : strlen(chardef[r][3]), strlen(chardef[r][2]))
            << r;
    }
}

TEST(HelpText, TranslateAndLower)
{
    const struct {
        const char* text;
        int from, to;
        const char* result;
    } rows[] = {
        {"Un \u00C9T\u00C9", 0, 1, "un \u00E9t\u00E9"},
        {"Un \u00C9T\u00C9", 0, 2, "Un ETE"},
        {"stra\u00DFe \u00E4", 1, 3, "strasze a"},
        {"\u00DF", 0, 2, "\u00DF"}, // no upper-case form: unchanged
        {"\u0110uro", 0, 3, "duro"},
        {"x\xE9y", 0, 1, "x\xE9y"}, // an ill-formed byte is copied as it stands
        {"", 0, 1, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(std::string(r.result), Take(utf8_translate(r.text, r.from, r.to))) << r.text;

    const struct {
        const char* text;
        const char* lower;
    } lowers[] = {
        {"ABC xyz", "abc xyz"},
        {"\u00C9T\u00C9 A", "\u00E9t\u00E9 a"},
        {"\u00C9T\xE9", "\xC3\x89t\xE9"}, // ill-formed anywhere: only A-Z change
        {"\u00DF", "\u00DF"},
        {"", ""},
    };
    for (const auto& r : lowers)
        EXPECT_EQ(std::string(r.lower), Take(utf8_lower(r.text))) << r.text;
}

TEST(HelpText, WildcardMatch)
{
    const struct {
        const char* pattern;
        const char* text;
        int j;
        int end;
    } rows[] = {
        {"abc", "abcd", 0, 3},
        {"ab*", "abc", 0, 2},    // a trailing star adds nothing
        {"a*c", "abcabc", 0, 3}, // the shortest match wins
        {"a**c", "abbbc", 0, 5},
        {"a?c", "a\u00E9c", 0, 4}, // '?' takes a whole character
        {"a/b", "a, b", 0, 4},     // separators: the whole run of blanks and punctuation
        {"a b", "a;;b", 0, 4},     // a blank is a separator too
        {"a/  b", "a, b", 0, 4},   // blanks after a separator belong to it
        {"a/", "a", 0, 1},         // the end of the text counts as a separator
        {"a/b", "ab", 0, 0},
        {"a/b", "a\u00E9b", 0, 0}, // bytes from 0x80 on are no separators
        {"*c", "abc", 0, 3},
        {"*c", "ab", 0, 0},
        {"b", "abc", 1, 2},
        {"", "abc", 2, 2},
        {"x", "", 0, 0},
        {"*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.end, match(r.pattern, r.text, 0, r.j)) << r.pattern << " in " << r.text;
}

TEST(HelpText, Find)
{
    const struct {
        const char* pattern;
        const char* text;
        bool icase, accents;
        int pos; // -1 for no hit
        int length;
    } rows[] = {
        {"*  abc", "xabc", false, false, 1, 3},
        {"* * ", "xabc", false, false, -1, 0},
        {"a b", "xa b", false, false, 1, 3}, // literal without wildcards
        {"a b", "xa, b", false, false, -1, 0},
        {"a/b", "a, b", false, false, 0, 4},
        {"a/", "ba", false, false, 1, 1},
        {"ab*", "abc", false, false, 0, 2},
        {"a*c", "abcabc", false, false, 0, 3},
        {"ABC", "xabc", false, false, -1, 0},
        {"ABC", "xabc", true, false, 1, 3},
        {"\u00C9T\u00C9", "un \u00E9t\u00E9", true, false, 3, 5},
        {"ete", "un \u00E9t\u00E9", true, false, -1, 0},
        {"ete", "un \u00E9t\u00E9", true, true, 3, 5},
        {"ETE", "un \u00E9t\u00E9", false, true, -1, 0},
        {"ete", "un \u00E9t\u00E9", false, true, 3, 5},
        {"strasz", "die stra\u00DF", true, true, 4, 6},
        // A hit inside the folded form of a letter covers the whole letter, also where folding
        // changed no byte length (the sharp s folds to two letters of two bytes).
        {"z", "ma\u00DF", true, true, 2, 2},
        {"z", "ma\u00DF", false, true, 2, 2},
        {"s", "ma\u00DF", true, true, 2, 2},
        {"z?", "ma\u00DFe", true, true, 2, 3},
        {"z", "\u00E9 ma\u00DF", true, true, 5, 2},
        {"t?", "\u00E9t\u00E9!", true, true, 2, 3},
        {"e*!", "\u00E9t\u00E9!", true, true, 0, 6},
        // An ill-formed byte keeps the accents; case folding then touches A-Z only.
        {"ete", "\u00E9t\u00E9 \xFF", true, true, -1, 0},
        {"T\u00C9", "\u00E9t\u00E9 \xFF", true, true, -1, 0},
        {"t\u00C9", "\u00E9T\u00C9 \xFF", true, false, -1, 0},
        {"t", "\u00E9T\u00C9 \xFF", true, false, 2, 1},
        {"", "abc", true, true, -1, 0},
        {"abc", "", true, true, -1, 0},
    };
    for (const auto& r : rows) {
        int len = -7;
        const char* hit = tl_strfind(r.pattern, r.text, &len, r.icase, r.accents);
        if (r.pos < 0) {
            EXPECT_EQ(nullptr, hit) << r.pattern << " in " << r.text;
            continue;
        }
        ASSERT_NE(nullptr, hit) << r.pattern << " in " << r.text;
        EXPECT_EQ(r.pos, hit - r.text) << r.pattern << " in " << r.text;
        EXPECT_EQ(r.length, len) << r.pattern << " in " << r.text;
    }
    EXPECT_EQ(nullptr, tl_strfind(nullptr, "abc", nullptr, true, true));
    EXPECT_EQ(nullptr, tl_strfind("abc", nullptr, nullptr, true, true));
    const char* t = "xyz";
    EXPECT_EQ(t + 1, tl_strfind("y", t, nullptr, false, false)); // the length output is optional
}

TEST(HelpText, ManyStarsStayQuick)
{
    // Every combination of star positions would take hours; the search ends at once.
    std::string text(3000, 'a');
    int len = 0;
    EXPECT_EQ(nullptr, tl_strfind("a*a*a*a*a*a*a*a*a*a*a*a*b", text.c_str(), &len, true, true));
    text += 'b';
    const char* hit = tl_strfind("a*a*a*b", text.c_str(), &len, true, false);
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(0, hit - text.c_str());
    EXPECT_EQ(3001, len);
}
