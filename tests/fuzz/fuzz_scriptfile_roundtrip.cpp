// Random worksheets built from the input: saving always succeeds, every written block's line range
// lies within the file, and loading gives back the worksheet text (trailing blanks of a line and
// empty lines aside) and the notes.
#include "CodeGen.h"
#include "CodeGenTarget.h"
#include "ScriptFile.h"
#include "Serialize.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

struct Setup {
    Setup()
    {
        wxLog::EnableLogging(false);
        system.AddSystemFunction("getkey");
        const wxString base =
            wxDirExists("/dev/shm") ? wxString("/dev/shm") : wxFileName::GetTempDir();
        dir = wxString::Format("%s/fuzz-roundtrip-%d", base, (int)getpid());
        wxMkdir(dir);
        path = dir + "/script.zlk";
        for (ToolInfo* t = target.tools.head.next; t; t = t->next)
            kinds.push_back(t);
    }
    ~Setup()
    {
        wxRemoveFile(path);
        wxRmdir(dir);
    }
    wxInitializer init;
    CodeGenTarget target;
    SystemNames system;
    std::vector<ToolInfo*> kinds;
    wxString dir;
    wxString path;
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    unsigned Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // A short text from a small alphabet that holds every character the generator treats
    // specially, with line breaks and (for values, which the worksheet text writes as blanks)
    // tabs when asked.
    wxString Text(bool lineBreaks, bool tabs = false)
    {
        static const wchar_t alphabet[] = L"ab_Z09$\"\\ +-%nv;{}/[]~.\u00e9\u20ac";
        const unsigned len = Byte() % 9;
        wxString out;
        for (unsigned i = 0; i < len; ++i) {
            const unsigned c = Byte();
            if (lineBreaks && c % 11 == 0)
                out += c & 1 ? '\r' : '\n';
            else if (tabs && c % 13 == 0)
                out += '\t';
            else
                out += alphabet[c % (sizeof alphabet / sizeof alphabet[0] - 1)];
        }
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Values that the store-field table and the conditions know.
wxString Word(unsigned pick)
{
    static const char* const words[] = {"count", "name", "x", "true", "getkey", "7", "0", ""};
    return words[pick % 8];
}

void Check(bool ok)
{
    if (!ok)
        abort();
}

void CheckRanges(const Block* head, int lines)
{
    for (const Block* b = head->m_next; b; b = b->m_next) {
        if (b->m_firstline != 0 || b->m_lastline != 0)
            Check(b->m_firstline >= 1 && b->m_firstline <= b->m_lastline + 1 &&
                  b->m_lastline <= lines);
        if (b->m_childroot)
            CheckRanges(b->m_childroot, lines);
    }
}

// What LoadScript gives back for the notes: lines trimmed, empty lines at both ends gone.
wxString ExpectedNotes(const wxString& notes)
{
    wxArrayString lines;
    size_t start = 0;
    for (size_t i = 0; i <= notes.length(); ++i) {
        if (i == notes.length() || notes[i] == '\r' || notes[i] == '\n') {
            wxString line = notes.substr(start, i - start);
            lines.Add(line.Trim(true).Trim(false));
            start = i + 1;
        }
    }
    wxString out;
    for (const wxString& line : lines)
        out = out.empty() ? line : out + "\n" + line;
    while (out.EndsWith("\n"))
        out.RemoveLast();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = Get();
    Input in(data, size);
    const wxString target = in.Text(false);
    const wxString notes = in.Text(true) + in.Text(true);
    Block root;
    Block* current = nullptr; // the block that takes children; null: the root list
    int blocks = 0;
    while (in.More() && blocks < 300) {
        const unsigned op = in.Byte();
        if (op % 8 == 7) {
            if (current)
                current = current->GetParent();
            continue;
        }
        ToolInfo* kind = s.kinds[in.Byte() % s.kinds.size()];
        Block* b = new Block(wxPoint((int)in.Byte() - 128, (int)in.Byte()), kind);
        for (int n = 0; n < kind->ParameterCount(); ++n)
            b->SetParameter(n, in.Byte() & 1 ? Word(in.Byte()) : in.Text(true, true));
        if (current && current->NestLevel() < 20)
            current->AppendChild(b);
        else
            root.Append(b, nullptr);
        if (op % 3 == 0)
            current = b;
        ++blocks;
    }

    std::wstring records;
    for (const Block* b = root.m_next; b; b = b->m_next)
        SerializeTo(records, b, s.system);
    const wxString text = wxString(records) + "-1\t1\n-2\t/a b/song.mp3\n";

    Check(SaveScript(s.path, target, &root, &s.target.tools.head, s.system, text, notes));
    wxTextFile file;
    Check(file.Open(s.path));
    CheckRanges(&root, (int)file.GetLineCount());

    wxString expected = "[" + target + "]\n";
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        wxString trimmed = line;
        trimmed.Trim(true);
        if (!trimmed.empty())
            expected += trimmed + "\n";
    }
    wxString loadedNotes;
    const wxString loaded = LoadScript(s.path, &loadedNotes);
    Check(loaded == expected);
    Check(loadedNotes == ExpectedNotes(notes));

    // Read back into blocks, the records are the same.
    Block again;
    size_t pos = loaded.find('\n') + 1;
    while (pos < loaded.length() && loaded[pos] != '-') {
        int length = 0;
        if (Block* b = UnSerializeAt(loaded, pos, &length, &s.target.tools.head))
            again.Append(b, nullptr);
        pos += length;
    }
    std::wstring back;
    for (const Block* b = again.m_next; b; b = b->m_next)
        SerializeTo(back, b, s.system);
    Check(back == records);
    again.DeleteTree();
    root.DeleteTree();
    return 0;
}
