#include "NumberText.h"

#include <climits>
#include <cwctype>

bool IsNumberText(std::wstring_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    if (n > 0 && (text[0] == L'+' || text[0] == L'-')) {
        if (n == 1)
            return false;
        i = 1;
    }
    for (; i < n; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

bool IsNumberText(const wxString& text)
{
    return IsNumberText(std::wstring_view(text.wc_str(), text.length()));
}

long long ReadWholeNumber(std::wstring_view text, NumberOverflow overflow)
{
    // Walked by hand rather than through wcstoll, which needs a terminated text: the worksheet
    // text reads every field of every record with this, in place.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && std::iswspace((wint_t)text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    if (i >= n || text[i] < L'0' || text[i] > L'9')
        return 0;
    // The magnitude of the nearest value in the number's direction.
    const unsigned long long limit =
        negative ? 0ULL - (unsigned long long)LLONG_MIN : (unsigned long long)LLONG_MAX;
    unsigned long long v = 0;
    for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const unsigned long long digit = (unsigned long long)(text[i] - L'0');
        if (v > (limit - digit) / 10) {
            if (overflow == NumberOverflow::Zero)
                return 0;
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        v = v * 10 + digit;
    }
    return negative ? (long long)(0ULL - v) : (long long)v;
}

long long ReadWholeNumber(const wxString& text, size_t pos, NumberOverflow overflow)
{
    if (pos >= text.length())
        return 0;
    return ReadWholeNumber(std::wstring_view(text.wc_str() + pos, text.length() - pos), overflow);
}

bool ReadsWhollyAsNumber(const wxString& text, long long* value)
{
    long long v = 0;
    // The toolkit's conversion: leading blanks and a sign, digits, nothing after, no overflow.
    if (!text.ToLongLong(&v))
        return false;
    if (value)
        *value = v;
    return true;
}

void AppendWholeNumber(std::wstring& out, long long value)
{
    wchar_t digits[24];
    int n = 0;
    unsigned long long u = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        digits[n++] = wchar_t('0' + u % 10);
        u /= 10;
    } while (u);
    if (value < 0)
        digits[n++] = '-';
    while (n)
        out.push_back(digits[--n]);
}
