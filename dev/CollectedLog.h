// Gathers the errors and warnings that the toolkit logs while it lives (for example the reason a
// file could not be written or copied), so that they go into the designer's own message instead of
// a separate log window. The previous log target is restored when it goes.
#pragma once

#include <wx/log.h>

class CollectedLog : public wxLog
{
public:
    CollectedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CollectedLog() override { wxLog::SetActiveTarget(m_previous); }
    CollectedLog(const CollectedLog&) = delete;
    CollectedLog& operator=(const CollectedLog&) = delete;

    // The collected messages, one a line ("" when none).
    wxString text;

    // Hands the collected text over and starts afresh.
    wxString Take()
    {
        wxString t = text;
        t.Trim();
        text.clear();
        return t;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override
    {
        if (level <= wxLOG_Warning)
            text += msg + "\n";
    }

private:
    wxLog* m_previous;
};
