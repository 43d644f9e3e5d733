// Worksheet text of any content: UnSerialize never crashes, never consumes past the text, and what
// it reads writes back as text that reads to the same tree.
#include "Blocks.h"
#include "Serialize.h"
#include "ToolFixture.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>

namespace
{

ToolFixture& Tools()
{
    static wxInitializer init;
    static ToolFixture tools;
    static bool made = false;
    if (!made) {
        made = true;
        tools.Add("event", "start");
        tools.Add("flow", "loop", {{"Var", "var", "", ""}, {"Op", "oper", "==>0,!=>1", "0"}});
        tools.Add("action", "say", {{"Text", "text", "", ""}, {"File", "*file", "*.wav", ""}});
        // Small identifiers a fuzzer finds easily.
        for (ToolInfo *t = tools.head.next, *prev = nullptr; t; prev = t, t = t->next)
            t->id = prev ? prev->id + 1 : 1;
    }
    return tools;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ToolInfo* tools = &Tools().head;
    const wxString text((const char*)data, wxConvISO8859_1, size);
    size_t pos = 0;
    Block list;
    while (pos < text.length()) {
        int length = 0;
        Block* b = UnSerializeAt(text, pos, &length, tools);
        if (length <= 0 || pos + length > text.length())
            abort();
        pos += length;
        if (b)
            list.Append(b, nullptr);
    }
    // Written and read again, the tree is stable.
    const SystemNames system;
    for (Block* b = list.Next(); b; b = b->Next()) {
        const wxString once = Serialize(b, system);
        int length = 0;
        Block* again = UnSerialize(once, &length, tools);
        if (!again || Serialize(again, system) != once || length != (int)once.length())
            abort();
        delete again;
    }
    list.DeleteTree();
    return 0;
}
