// Gathers the errors and warnings that are logged while it lives (for example the reason a file
// could not be written or copied), so that they go into the designer's own message instead of a
// separate log window. The previous log target is restored when it goes.
#pragma once

#include <wx/log.h>

class CollectedLog : public wxLog
{
public:
    CollectedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CollectedLog() override { wxLog::SetActiveTarget(m_previous); }
    CollectedLog(const CollectedLog&) = delete;
    CollectedLog& operator=(const CollectedLog&) = delete;

    // The collected messages, one sentence a line ("" when none).
    wxString text;

    // Hands the collected text over and starts afresh.
    wxString Take()
    {
        wxString t = text;
        t.Trim();
        text.clear();
        return t;
    }

    // A logged message as a plain sentence for the user: without time stamp or level, and a
    // system error that the toolkit appends as " (error 30: Read-only file system)" given as the
    // sentence's reason: "Could not create file '/card/startup.vxe': Read-only file system."
    static wxString Plain(const wxString& message, const wxLogRecordInfo& info)
    {
        wxString sentence = message;
        wxString reason;
        wxUIntPtr code = 0;
        if (info.GetNumValue(wxLOG_KEY_SYS_ERROR_CODE, &code)) {
            const size_t suffix = sentence.rfind(" (error ");
            if (suffix != wxString::npos && sentence.EndsWith(")"))
                sentence.Truncate(suffix);
            reason = wxSysErrorMsgStr((unsigned long)code);
        }
        sentence.Trim();
        if (sentence.StartsWith("can't "))
            sentence = "Could not " + sentence.Mid(6);
        else if (!sentence.empty())
            sentence[0] = wxToupper(sentence[0]);
        if (!reason.empty()) {
            if (sentence.EndsWith("."))
                sentence.RemoveLast();
            sentence += ": " + reason;
        }
        if (!sentence.empty() && !sentence.EndsWith(".") && !sentence.EndsWith("!") &&
            !sentence.EndsWith("?"))
            sentence += ".";
        return sentence;
    }

protected:
    // The record itself, not the formatted log line: that would carry the time and "Error: ".
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Warning)
            text += Plain(msg, info) + "\n";
    }

private:
    wxLog* m_previous;
};
