#include "BlockValues.h"

#include <wx/debug.h>

#include <climits>

namespace
{

// A wide character holds the length; no value in memory comes near its range, and a longer one
// is cut rather than stored with a length that would misplace every value after it.
size_t StorableLength(size_t length)
{
    constexpr size_t most = (size_t)WCHAR_MAX;
    wxASSERT_MSG(length <= most, "a block value longer than a length mark can hold");
    return length <= most ? length : most;
}

} // namespace

size_t BlockValues::Offset(size_t index) const
{
    if (index >= m_count)
        return m_data.size();
    size_t at = 0;
    for (size_t k = 0; k < index; ++k)
        at += 1 + (size_t)m_data[at];
    return at;
}

wxString BlockValues::Get(size_t index) const
{
    const std::wstring_view v = View(index);
    return wxString(v.data(), v.size());
}

std::wstring_view BlockValues::View(size_t index) const
{
    if (index >= m_count)
        return std::wstring_view();
    const size_t at = Offset(index);
    return std::wstring_view(m_data.data() + at + 1, (size_t)m_data[at]);
}

void BlockValues::Set(size_t index, const wxString& value)
{
    if (index >= m_count) {
        while (m_count < index)
            Add(std::wstring_view());
        Add(value);
        return;
    }
    const size_t at = Offset(index);
    const size_t length = StorableLength(value.length());
    m_data.replace(at, 1 + (size_t)m_data[at], 1, (wchar_t)length);
    m_data.insert(at + 1, value.wc_str(), length);
}

void BlockValues::Add(std::wstring_view value)
{
    const size_t length = StorableLength(value.size());
    m_data += (wchar_t)length;
    m_data.append(value.data(), length);
    ++m_count;
}

void BlockValues::Reserve(size_t values, size_t characters)
{
    m_data.reserve(m_data.size() + values + characters);
}
