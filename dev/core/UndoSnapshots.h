// The undo list's worksheet snapshots, held as UTF-8: a worksheet text is nearly all ASCII, so
// this takes a quarter of the memory of the program's wide strings. Reads and writes go through
// wxString, as with a string array.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

class UndoSnapshots
{
public:
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }

    void Add(const wxString& text) { m_items.push_back(Encode(text)); }
    // Adds a snapshot already encoded by Encode.
    void AddEncoded(std::string&& text) { m_items.push_back(std::move(text)); }
    void RemoveAt(size_t index, size_t count = 1);

    wxString operator[](size_t index) const { return Decode(m_items.at(index)); }
    wxString Last() const { return Decode(m_items.back()); }
    const std::string& Encoded(size_t index) const { return m_items.at(index); }

    // Bytes held by the snapshots' texts.
    size_t Bytes() const;

    static std::string Encode(const wxString& text);
    static std::string Encode(const wchar_t* text, size_t length);
    static wxString Decode(const std::string& text);

private:
    std::vector<std::string> m_items;
};
