// Script files of any content: LoadScript returns (possibly empty) text and notes, never crashes or
// hangs, gives what reading the whole file at once gives, and what it returns reads as worksheet
// records without trouble.
#include "CodeGenTarget.h"
#include "ScriptFile.h"
#include "Serialize.h"
#include "WholeFileLoad.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

struct Setup {
    Setup()
    {
        wxLog::EnableLogging(false);
        // A folder in memory where there is one: every run writes the file again.
        const wxString base =
            wxDirExists("/dev/shm") ? wxString("/dev/shm") : wxFileName::GetTempDir();
        dir = wxString::Format("%s/fuzz-load-%d", base, (int)getpid());
        wxMkdir(dir);
        path = dir + "/script.zlk";
    }
    ~Setup()
    {
        wxRemoveFile(path);
        wxRmdir(dir);
    }
    wxInitializer init;
    CodeGenTarget target;
    wxString dir;
    wxString path;
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = Get();
    FILE* f = fopen(s.path.fn_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);

    wxString notes = "unset";
    const wxString text = LoadScript(s.path, &notes);
    if (!text.empty() && text.Last() != '\n')
        abort();
    if (notes == "unset")
        abort();
    if (LoadScript(s.path, nullptr) != text)
        abort();
    wxString wholeNotes;
    if (WholeFileLoad(s.path, &wholeNotes) != text || wholeNotes != notes)
        abort();

    // The result goes on to the worksheet reader as the designer would hand it over.
    size_t pos = text.StartsWith("[") ? text.find('\n') + 1 : 0;
    Block list;
    while (pos < text.length()) {
        int length = 0;
        Block* b = UnSerializeAt(text, pos, &length, &s.target.tools.head);
        if (length <= 0)
            abort();
        pos += length;
        if (b)
            list.Append(b, nullptr);
    }
    list.DeleteTree();
    return 0;
}
