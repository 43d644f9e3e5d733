// The number rules that the worksheet text, the value checks and the code generator share.
#pragma once

#include <wx/string.h>

#include <string>

// The number test: an optional leading "+" or "-", then only decimal digits. The empty text,
// a lone "+" and a lone "-" pass.
bool IsNumberText(const wxString& text);

// Reading a whole number: leading white space, an optional sign, then digits up to the first other
// character. Nothing readable, or a number beyond the signed 64-bit range, gives 0; trailing text
// is ignored ("12abc" gives 12).
long long ReadWholeNumber(const wxString& text);

// True when the whole text reads as a decimal whole number (optional leading blanks and sign, at
// least one digit, nothing after the digits); the number goes to *value when given.
bool ReadsWhollyAsNumber(const wxString& text, long long* value = nullptr);

// Appends the decimal digits of value (with "-" when negative) to out, without a format call.
void AppendWholeNumber(std::wstring& out, long long value);
