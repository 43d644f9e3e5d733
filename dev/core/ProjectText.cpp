/*
 * Converts a worksheet's block list to project text and back. Writing serializes the blocks behind
 * the head with SerializeListTo and then appends the playlist lines. Snapshots also write the
 * option line while the option is off. Reading skips an optional "[name]" line, then sends each
 * line either to UnSerializeAt or to the playlist fields, depending on its leading number. New
 * blocks go at the list's tail, and afterwards the positions of the new top-level blocks are
 * clamped. CountProjectRecords walks the same lines to count the block records.
 */
#include "ProjectText.h"

#include "Blocks.h"
#include "NumberText.h"
#include "Serialize.h"
#include "WorksheetLayout.h"

#include <wx/debug.h>

#include <algorithm>
#include <string>

namespace
{

// The playlist lines: the option line and one line per audio file. Without files only a
// snapshot writes the option line, and only while it is off.
void AppendPlaylistLines(std::wstring& text, bool option, const wxArrayString& files, bool snapshot)
{
    // With no files, only a snapshot whose option is off writes anything: just the line "-1\t0\n".
    if (files.IsEmpty() && !(snapshot && !option))
        return;
    text += option ? L"-1\t1\n" : L"-1\t0\n";
    for (const wxString& path : files) {
        text += L"-2\t";
        text.append(path.wc_str(), path.length());
        text += L'\n';
    }
}

} // namespace

wxString WriteProjectText(const Block* head, const SystemNames& system,
                          const ProjectPlaylist* playlist)
{
    std::wstring text;
    // The head itself is never written, only the blocks behind it.
    SerializeListTo(text, head ? head->m_next : nullptr, system);
    if (playlist && playlist->files)
        AppendPlaylistLines(text, playlist->option && *playlist->option, *playlist->files, false);
    return wxString(text);
}

void WriteProjectSnapshot(std::wstring& text, const Block* head, const SystemNames& system,
                          bool option, const wxArrayString& files)
{
    SerializeListTo(text, head ? head->m_next : nullptr, system);
    AppendPlaylistLines(text, option, files, true);
}

size_t ReadTargetLine(const wxString& text, wxString* target)
{
    if (text.empty() || text[0] != '[')
        return 0;
    const size_t lf = text.find('\n');
    // A "\r\n" ending fails the ']' test, so no target is read. For "[abc]\n" lf is 5, the target
    // is "abc" and records begin at 6.
    if (lf == wxString::npos || lf < 2 || text[lf - 1] != ']')
        return 0;
    if (target)
        *target = text.substr(1, lf - 2);
    return lf + 1;
}

bool IsPlaylistLine(const wxString& text, size_t pos, long long* number)
{
    const long long v = ReadWholeNumber(text, pos);
    if (number)
        *number = v;
    return v == -1 || v == -2;
}

void ReadProjectText(const wxString& text, const ToolInfo* tools, Block* head, wxString* target,
                     const ProjectPlaylist* playlist)
{
    wxCHECK_RET(head != nullptr, "head != nullptr");
    const size_t len = text.length();
    size_t pos = ReadTargetLine(text, target);

    // Appending at the tail keeps reading a long worksheet linear.
    Block* tail = head;
    while (tail->m_next)
        tail = tail->m_next;
    // Records the tail as it was before reading, so the clamp below touches only the blocks read
    // here.
    Block* const last = tail;
    while (pos < len) {
        long long v = 0;
        if (!IsPlaylistLine(text, pos, &v)) {
            int length = 0;
            Block* block = UnSerializeAt(text, pos, &length, tools);
            // Moving on by at least one character keeps the loop going when a record consumes
            // nothing.
            pos += (size_t)std::max(length, 1);
            if (block) {
                tail->Insert(block, nullptr);
                tail = block;
            }
            continue;
        }
        const size_t lf = text.find('\n', pos);
        const size_t end = lf == wxString::npos ? len : lf;
        if (playlist) {
            const size_t tab = text.find('\t', pos);
            // A playlist line without a tab on the same line sets nothing.
            if (tab != wxString::npos && tab < end) {
                const wxString value = text.substr(tab + 1, end - tab - 1);
                if (v == -1) {
                    if (playlist->option)
                        *playlist->option = ReadWholeNumber(value) != 0;
                } else if (playlist->files) {
                    playlist->files->Add(value);
                }
            }
        }
        pos = lf == wxString::npos ? len : lf + 1;
    }

    // Positions of a damaged file may be anywhere; keep them where drawing can reach.
    for (Block* top = last->m_next; top; top = top->m_next) {
        top->m_pos.x = std::clamp(top->m_pos.x, -MaxWorksheetCoord, MaxWorksheetCoord);
        top->m_pos.y = std::clamp(top->m_pos.y, -MaxWorksheetCoord, MaxWorksheetCoord);
    }
}

int CountProjectRecords(const wxString& text)
{
    int n = 0;
    size_t pos = ReadTargetLine(text, nullptr);
    while (pos < text.length()) {
        size_t lf = text.find('\n', pos);
        if (lf == wxString::npos)
            lf = text.length();
        // Empty lines are not counted. For "[t]\nA\n\n-2\tx\n" the count is 1.
        if (lf > pos && !IsPlaylistLine(text.substr(pos, lf - pos), 0))
            ++n;
        pos = lf + 1;
    }
    return n;
}
