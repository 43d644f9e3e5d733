// A tool list built in the test: kinds with parameters given as (label, key, mask, default).
#pragma once

#include "Blocks.h"

#include <initializer_list>

struct ParamDef {
    const char* label;
    const char* key;
    const char* mask;
    const char* def;
};

// Owns a tool list behind its head node; kinds go to the front as the target reader puts them.
class ToolFixture
{
public:
    ToolFixture() = default;
    ToolFixture(const ToolFixture&) = delete;
    ToolFixture& operator=(const ToolFixture&) = delete;
    ~ToolFixture() { DeleteToolList(&head); }

    ToolInfo* Add(const char* category, const char* key,
                  std::initializer_list<ParamDef> params = {}, const char* syntax = "",
                  const char* config = "", const char* eventheader = "", int flags = 0)
    {
        auto* t = new ToolInfo;
        t->category = category;
        t->key = key;
        t->id = KindIdentifier(category, key);
        t->syntax = wxString::FromUTF8(syntax);
        t->config = wxString::FromUTF8(config);
        t->eventheader = wxString::FromUTF8(eventheader);
        t->flags = flags;
        for (const ParamDef& p : params) {
            t->plabel.Add(wxString::FromUTF8(p.label));
            t->pkey.Add(wxString::FromUTF8(p.key));
            t->pmask.Add(wxString::FromUTF8(p.mask));
            t->ptooltip.Add(wxString());
            t->pdefault.Add(wxString::FromUTF8(p.def));
        }
        t->next = head.next;
        head.next = t;
        return t;
    }

    ToolInfo head;
};
