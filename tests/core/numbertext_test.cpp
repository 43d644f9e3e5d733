#include "NumberText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cwchar>
#include <string>

TEST(NumberText, NumberTest)
{
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        // A sign without digits is no number; the empty text passes (emptiness is checked apart).
        {"", true},     {"+", false},   {"-", false},  {"12", true},
        {"-7", true},   {"+3", true},   {"-0", true},  {"007", true},
        {"1.5", false}, {"12a", false}, {" 5", false}, {"5 ", false},
        {"--1", false}, {"+-1", false}, {"-+", false}, {"abc", false},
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

// The C library's reading of a decimal prefix, with the overflow rule applied: what every leading
// number of the program must agree with.
long long LibraryReading(const std::wstring& text, NumberOverflow overflow)
{
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(text.c_str(), &end, 10);
    if (end == text.c_str() || (errno == ERANGE && overflow == NumberOverflow::Zero))
        return 0;
    return v;
}

TEST(NumberText, OneReaderForTextsAndFieldsAgreeingWithTheLibrary)
{
    // Blanks the locale counts as white space are skipped as the library skips them.
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = before ? before : "C";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case {
        const wchar_t* text;
        size_t field;    // the characters the field takes; the rest belongs to the next field
        long long whole; // read from the whole text
        long long inField;
    } cases[] = {
        {L"42", 2, 42, 42},
        {L"+7", 2, 7, 7},
        {L"-7", 2, -7, -7},
        {L"  -12abc", 8, -12, -12},
        {L"\t 5", 3, 5, 5},
        {L"\n\v\f\r8", 5, 8, 8},
        {L"", 0, 0, 0},
        {L"abc", 3, 0, 0},
        {L"-", 1, 0, 0},
        {L"+-1", 3, 0, 0},
        {L"- 1", 3, 0, 0},
        {L"0x1F", 4, 0, 0},
        {L"007", 3, 7, 7},
        {L"1 2", 3, 1, 1},
        {L"9223372036854775807", 19, 9223372036854775807LL, 9223372036854775807LL},
        {L"9223372036854775808", 19, 0, 0},
        {L"-9223372036854775808", 20, -9223372036854775807LL - 1, -9223372036854775807LL - 1},
        {L"-9223372036854775809", 20, 0, 0},
        {L"99999999999999999999999", 23, 0, 0},
        // The field ends the number: digits, a sign or blanks of the next field are not read.
        {L"12\t34", 2, 12, 12},
        {L"123", 2, 123, 12},
        {L"\t5", 0, 5, 0},
        {L" \t5", 1, 5, 0},
        {L"-\t5", 1, 0, 0},
        {L"99999999999999999999", 4, 0, 9999},
        // White space beyond ASCII, as the locale knows it (an em space; a no-break space is none).
        {L"\x2003"
         L"5",
         2, 5, 5},
        {L"\x00a0"
         L"5",
         2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases << ": " << wxString(c.text));
        const std::wstring text(c.text);
        for (NumberOverflow o : {NumberOverflow::Zero, NumberOverflow::Clamp}) {
            EXPECT_EQ(ReadWholeNumber(wxString(text), 0, o), LibraryReading(text, o));
            EXPECT_EQ(ReadWholeNumber(std::wstring_view(text), o), LibraryReading(text, o));
            EXPECT_EQ(ReadWholeNumber(std::wstring_view(text).substr(0, c.field), o),
                      LibraryReading(text.substr(0, c.field), o));
        }
        EXPECT_EQ(ReadWholeNumber(wxString(text)), c.whole);
        EXPECT_EQ(ReadWholeNumber(std::wstring_view(text).substr(0, c.field)), c.inField);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}
