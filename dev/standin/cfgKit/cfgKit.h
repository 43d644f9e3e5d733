// Stand-in for the INI library's wrapper class until the real one lands: same interface, a
// simple whole-file reader and writer underneath.
#pragma once

#include <wx/string.h>

class cfgKit
{
public:
    explicit cfgKit(const wxString& path) : m_path(path) {}

    wxString gets(const wxString& section, const wxString& key, const wxString& def) const;
    wxString getkey(const wxString& section, int index) const;
    bool put(const wxString& section, const wxString& key, const wxString& value) const;
    bool put(const wxString& section, const wxString& key, int value) const;

private:
    wxString m_path;
};
