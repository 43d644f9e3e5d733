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

// The undo history: the snapshots, the position Undo and Redo move, and what a save marks. The
// worksheet counts as changed while undo_index differs from SavedIndex or Modified is set.
struct UndoHistory {
    // The history holds at most this many snapshots besides the newest.
    static constexpr size_t MaxEntries = 100;

    UndoSnapshots undolist; // worksheet snapshots, oldest first
    int undo_index = 1;     // snapshots up to the current one
    int SavedIndex = 1;     // undo_index at the last save, open or New; follows trimming down
    bool Modified = false;  // changed in a way undo_index does not show

    // A new worksheet: one empty entry, unchanged.
    UndoHistory() { undolist.Add(wxString()); }

    // Starts over with one entry, the text the worksheet starts with, unchanged.
    void Start(const wxString& text);
    // Takes a snapshot (encoded by UndoSnapshots::Encode): drops the entries Redo could reach
    // (which marks Modified), adds nothing when it equals the entry before the position, trims
    // the oldest entries (SavedIndex follows) and moves the position past the new entry.
    void Record(std::string&& text);
    // The worksheet as it stands is the saved one.
    void MarkSaved()
    {
        SavedIndex = undo_index;
        Modified = false;
    }
    bool IsChanged() const { return undo_index != SavedIndex || Modified; }
};
