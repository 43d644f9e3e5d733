// The help window that is open and not on its way out, or null: tests look at it through the
// window list, as a user sees it, rather than through the help module's own pointer.
#pragma once

#include "wxTomeletFrame.h"

#include <wx/app.h>
#include <wx/toplevel.h>

inline wxTomeletFrame* HelpWindow()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxTomeletFrame*>(w))
            if (!wxTheApp->IsScheduledForDestruction(f))
                return f;
    return nullptr;
}
