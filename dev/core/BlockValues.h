// The values of one block, kept in one piece of memory.
//
// A block holds a handful of short values. Kept as an array of strings, each value longer than a
// string's own small room needs an allocation of its own, so a worksheet of thousands of blocks
// is thousands of scattered pieces: reading, undoing and closing it then spends most of its time
// in the allocator and in cache misses. Here each value is stored as its length followed by its
// characters, all in one wide string.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

class BlockValues
{
public:
    // The values in order, each as a copy.
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = wxString;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = wxString;

        const_iterator() = default;
        wxString operator*() const { return wxString(View().data(), View().size()); }
        std::wstring_view View() const { return std::wstring_view(m_at + 1, (size_t)m_at[0]); }
        const_iterator& operator++()
        {
            m_at += 1 + (size_t)m_at[0];
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        friend class BlockValues;
        explicit const_iterator(const wchar_t* at) : m_at(at) {}
        const wchar_t* m_at = nullptr;
    };

    size_t GetCount() const { return m_count; }
    // The characters of all values together, known without reading them.
    size_t Characters() const { return m_data.size() - m_count; }

    // The value at index; an empty text past the end.
    wxString Get(size_t index) const;
    // The characters of the value at index, valid until the values change; empty past the end.
    std::wstring_view View(size_t index) const;

    // Sets the value at index, adding empty values before it where the block has fewer.
    void Set(size_t index, const wxString& value);
    void Add(const wxString& value) { Add(std::wstring_view(value.wc_str(), value.length())); }
    void Add(std::wstring_view value);
    // Room for this many more values of this many characters in all, so that adding them
    // allocates once.
    void Reserve(size_t values, size_t characters);

    const_iterator begin() const { return const_iterator(m_data.data()); }
    const_iterator end() const { return const_iterator(m_data.data() + m_data.size()); }

private:
    // Where the length of the value at index is stored; m_data.size() past the end.
    size_t Offset(size_t index) const;

    std::wstring m_data;
    size_t m_count = 0;
};
