#include "NumberText.h"

#include <cerrno>
#include <cwchar>

bool IsNumberText(std::wstring_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    if (n > 0 && (text[0] == L'+' || text[0] == L'-'))
        i = 1;
    for (; i < n; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

bool IsNumberText(const wxString& text)
{
    return IsNumberText(std::wstring_view(text.wc_str(), text.length()));
}

long long ReadWholeNumber(const wxString& text, size_t pos, NumberOverflow overflow)
{
    if (pos >= text.length())
        return 0;
    const wchar_t* start = text.wc_str() + pos;
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(start, &end, 10);
    if (end == start)
        return 0;
    if (errno == ERANGE && overflow == NumberOverflow::Zero)
        return 0;
    return v;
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
