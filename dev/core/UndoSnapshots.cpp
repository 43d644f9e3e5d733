#include "UndoSnapshots.h"

#include <algorithm>

void UndoSnapshots::RemoveAt(size_t index, size_t count)
{
    if (index >= m_items.size())
        return;
    count = std::min(count, m_items.size() - index);
    m_items.erase(m_items.begin() + (std::ptrdiff_t)index,
                  m_items.begin() + (std::ptrdiff_t)(index + count));
}

size_t UndoSnapshots::Bytes() const
{
    size_t n = 0;
    for (const std::string& s : m_items)
        n += s.capacity();
    return n;
}

// Every character is written in the UTF-8 pattern of its value, lone surrogates and values beyond
// Unicode included (up to six bytes), so that any text the worksheet holds comes back unchanged;
// a strict converter would refuse such a text and the snapshot would be lost.
std::string UndoSnapshots::Encode(const wxString& text)
{
    return Encode(text.wc_str(), text.length());
}

std::string UndoSnapshots::Encode(const wchar_t* p, size_t n)
{
    std::string out;
    out.reserve(n + n / 16);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = (uint32_t)p[i];
        if (c < 0x80) {
            out += (char)c;
            continue;
        }
        int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : c < 0x200000 ? 3 : c < 0x4000000 ? 4 : 5;
        static const unsigned char lead[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        out += (char)(lead[extra] | (c >> (6 * extra)));
        while (extra-- > 0)
            out += (char)(0x80 | ((c >> (6 * extra)) & 0x3F));
    }
    out.shrink_to_fit();
    return out;
}

wxString UndoSnapshots::Decode(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const unsigned char* p = (const unsigned char*)text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i++];
        if (b < 0x80) {
            out += (wchar_t)b;
            continue;
        }
        // Only Encode writes these texts; a broken sequence still decodes to something.
        int extra = b >= 0xFC   ? 5
                    : b >= 0xF8 ? 4
                    : b >= 0xF0 ? 3
                    : b >= 0xE0 ? 2
                    : b >= 0xC0 ? 1
                                : 0;
        uint32_t c = b & (extra == 5 ? 0x03 : 0x3F >> extra);
        for (; extra > 0 && i < n && (p[i] & 0xC0) == 0x80; --extra)
            c = (c << 6) | (p[i++] & 0x3F);
        out += (wchar_t)c;
    }
    return wxString(out);
}

void UndoHistory::Start(std::string&& text)
{
    undolist.Clear();
    undolist.AddEncoded(std::move(text));
    undo_index = SavedIndex = 1;
    Modified = false;
}

bool UndoHistory::Record(std::string&& text)
{
    if (text == Current())
        return false;
    const int count = (int)undolist.GetCount();
    if (undo_index < count) {
        // A change after Undo drops the steps that could have been redone; when the saved
        // worksheet was among them, no entry is the file's any more.
        undolist.RemoveAt((size_t)undo_index, (size_t)(count - undo_index));
        if (SavedIndex > undo_index)
            SavedIndex = 0;
    }
    while (undolist.GetCount() > MaxEntries) {
        undolist.RemoveAt(0);
        --SavedIndex;
    }
    undolist.AddEncoded(std::move(text));
    undo_index = (int)undolist.GetCount();
    return true;
}

const std::string* UndoHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    --undo_index;
    return &Current();
}

const std::string* UndoHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    ++undo_index;
    return &Current();
}
