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

// The undo history: the worksheet's snapshots, the undo position, and what the file holds. The
// entry just before the position is the worksheet as it stands; Undo and Redo move the position
// and hand back the entry to rebuild. The worksheet differs from its file while the position is
// not the saved one, or a change the snapshots do not hold (the notes) was made since the last
// save.
class UndoHistory
{
public:
    // Besides the newest snapshot, the history keeps at most this many.
    static constexpr size_t MaxEntries = 100;

    // A new worksheet: one empty entry, the saved one.
    UndoHistory() { undolist.Add(wxString()); }

    // Starts over with one entry, the worksheet as it was opened or started, saved there.
    void Start(std::string&& text);
    // The worksheet as it now stands (encoded by UndoSnapshots::Encode). A text equal to the
    // current entry changes nothing, so a mere change of focus keeps what Redo can reach. Any
    // other text is a change: the entries Redo could reach go, the oldest entries beyond the
    // limit go, and the text becomes the current entry. True when it was a change.
    bool Record(std::string&& text);

    bool CanUndo() const { return undo_index >= 2; }
    bool CanRedo() const { return undo_index < (int)undolist.GetCount(); }
    // One step back or forward: the entry that is now current, for the worksheet to be rebuilt
    // from; null when there is no step to take.
    const std::string* Undo();
    const std::string* Redo();
    // The entry the worksheet stands at: what a refused move puts back.
    const std::string& Current() const { return undolist.Encoded(undo_index - 1); }

    // The worksheet as it stands is the file's.
    void MarkSaved()
    {
        SavedIndex = undo_index;
        Modified = false;
    }
    // A change the snapshots do not hold.
    void MarkModified() { Modified = true; }
    bool IsChanged() const { return undo_index != SavedIndex || Modified; }

    // For display and tests.
    const UndoSnapshots& Entries() const { return undolist; }
    int Position() const { return undo_index; }
    int SavedPosition() const { return SavedIndex; }

private:
    UndoSnapshots undolist; // oldest first; never empty
    int undo_index = 1;     // entries up to and including the current one: 1 .. entry count
    int SavedIndex = 1;     // undo_index of the saved entry; 0 or less when it is gone
    bool Modified = false;  // changed in a way the snapshots do not show
};
