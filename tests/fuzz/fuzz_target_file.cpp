// Target definition files of any content: reading the kinds of the four palettes and their
// sections never crashes or hangs, and every kind keeps its five parameter lists parallel.
#include "Blocks.h"
#include "TargetFile.h"
#include "cfgKit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

const std::string& Path()
{
    static std::string path;
    if (path.empty()) {
        const char* base = getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/fuzz_target_file-XXXXXX";
        if (!mkdtemp(dir.data()))
            abort();
        path = dir + "/board.zpd";
        static std::string folder = dir;
        atexit([] {
            unlink(path.c_str());
            rmdir(folder.c_str());
        });
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(Path().c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        abort();
    cfgKit file(wxString::FromUTF8(Path().c_str()));
    const char* const sections[] = {"Event", "Action", "Flow", "Store"};
    const char* const categories[] = {"event", "action", "flow", "store"};
    // A kind per key, as the main window reads them; the key count is bounded by the file.
    for (int c = 0; c < 4; c++) {
        for (int i = 0; i < 10000; i++) {
            const wxString key = file.getkey(sections[c], i);
            if (key.empty())
                break;
            wxString caption, tooltip;
            SplitKindValue(key, file.gets(sections[c], key, ""), &caption, &tooltip);
            if (caption.empty() && !key.empty())
                abort(); // the lower-case key stands in for a missing caption
            ToolInfo tool;
            ReadKindSection(file, wxString(categories[c]) + ":" + key, &tool);
            const size_t n = tool.plabel.GetCount();
            if (tool.pkey.GetCount() != n || tool.pmask.GetCount() != n ||
                tool.pdefault.GetCount() != n || tool.ptooltip.GetCount() != n)
                abort();
            if ((tool.flags & ~(TOOL_BOOT | TOOL_SINGLE)) != 0 ||
                ((tool.flags & TOOL_BOOT) && !(tool.flags & TOOL_SINGLE)))
                abort();
        }
    }
    return 0;
}
