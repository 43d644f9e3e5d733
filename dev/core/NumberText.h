// The number rules that the worksheet text, the value checks and the code generator share.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

// The number test: an optional leading "+" or "-", then only decimal digits. The empty text
// passes (emptiness is a rule of its own); a sign needs at least one digit after it, so that a
// lone "+" or "-" never stands where a number is written.
bool IsNumberText(const wxString& text);
bool IsNumberText(std::wstring_view text);

// What reading a whole number gives for a number beyond the signed 64-bit range.
enum class NumberOverflow {
    Zero, // 0, as for text that holds no number
    Clamp // the nearest 64-bit value (LLONG_MAX or LLONG_MIN), as strtol holds its result
};

// Reading a whole number, the one reader of leading numbers, as strtol reads a decimal prefix:
// leading white space (the locale's, as strtol skips it), an optional sign, then digits up to the
// first other character or the end of the text; trailing text is ignored ("12abc" gives 12).
// Nothing readable gives 0. A number beyond the signed 64-bit range gives 0 by default, or the
// nearest 64-bit value with NumberOverflow::Clamp; callers that keep a narrower type hold the
// result to that type's range themselves. Reading a range of characters lets the worksheet text
// read its fields where they stand: the number ends with the range.
long long ReadWholeNumber(std::wstring_view text, NumberOverflow overflow = NumberOverflow::Zero);

// The same from character `pos` of a text on.
long long ReadWholeNumber(const wxString& text, size_t pos = 0,
                          NumberOverflow overflow = NumberOverflow::Zero);

// True when the whole text reads as a decimal whole number (optional leading blanks and sign, at
// least one digit, nothing after the digits); the number goes to *value when given.
bool ReadsWhollyAsNumber(const wxString& text, long long* value = nullptr);

// Appends the decimal digits of value (with "-" when negative) to out, without a format call.
void AppendWholeNumber(std::wstring& out, long long value);
