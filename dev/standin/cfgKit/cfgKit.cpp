/*
 * Implements cfgKit with whole-file reads. Every call reads the file anew as UTF-8 lines,
 * FindSection bounds the section, and IsKeyLine splits each line in that range into a key and a
 * value. put changes or adds one line in that list and writes all the lines back into the file
 * itself.
 */
#include "cfgKit.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

namespace
{

bool ReadLines(const wxString& path, wxArrayString* lines)
{
    wxLogNull quiet;
    wxFFile f;
    // An empty path, a missing file, or one that cannot be opened gives false and leaves lines
    // alone.
    if (path.empty() || !wxFileExists(path) || !f.Open(path, "rb"))
        return false;
    wxString all;
    f.ReadAll(&all, wxConvUTF8);
    *lines = wxSplit(all, '\n', '\0');
    return true;
}

bool IsHeader(const wxString& line, wxString* name)
{
    const wxString t = line.Strip(wxString::both);
    // The name lies between '[' and the last ']': "[ net ] x" gives "net".
    if (!t.StartsWith("[") || t.Find(']', true) == wxNOT_FOUND)
        return false;
    *name = t.Mid(1, t.Find(']', true) - 1).Strip(wxString::both);
    return true;
}

bool IsKeyLine(const wxString& line, wxString* key, wxString* value)
{
    const wxString t = line.Strip(wxString::leading);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[')
        return false;
    // '=' is searched for before ':' across the whole line, so "a:b=c" has the key "a:b".
    int sep = t.Find('=');
    if (sep == wxNOT_FOUND)
        sep = t.Find(':');
    if (sep == wxNOT_FOUND)
        return false;
    *key = t.Left(sep).Strip(wxString::trailing);
    wxString v = t.Mid(sep + 1).Strip(wxString::leading);
    bool quoted = false;
    // Each double quote toggles quoted, and the first ';' or '#' outside quotes cuts off the
    // comment: k = "a;b" ; x leaves "a;b", which is then unquoted to a;b.
    for (size_t i = 0; i < v.length(); i++) {
        if (v[i] == '"')
            quoted = !quoted;
        else if (!quoted && (v[i] == ';' || v[i] == '#')) {
            v.Truncate(i);
            break;
        }
    }
    v = v.Strip(wxString::trailing);
    if (v.length() >= 2 && v.StartsWith("\"") && v.EndsWith("\"")) {
        v = v.Mid(1, v.length() - 2);
        v.Replace("\\\"", "\"");
        v.Replace("\"\"", "\"");
    }
    *value = v;
    return true;
}

// The range of lines [begin, end) that holds the keys of a section; false when it is missing.
bool FindSection(const wxArrayString& lines, const wxString& section, size_t* begin, size_t* end)
{
    size_t i = 0;
    wxString name;
    if (!section.empty()) {
        for (; i < lines.GetCount(); i++)
            if (IsHeader(lines[i], &name) && name.CmpNoCase(section) == 0)
                break;
        if (i == lines.GetCount())
            return false;
        i++;
    }
    *begin = i;
    // Any line whose first non-blank character is '[' ends the range, even one that IsHeader would
    // reject.
    for (; i < lines.GetCount(); i++)
        if (lines[i].Strip(wxString::leading).StartsWith("["))
            break;
    *end = i;
    return true;
}

} // namespace

wxString cfgKit::gets(const wxString& section, const wxString& key, const wxString& def) const
{
    wxArrayString lines;
    size_t b, e;
    if (!ReadLines(m_path, &lines) || !FindSection(lines, section, &b, &e))
        return def;
    wxString k, v;
    for (size_t i = b; i < e; i++)
        if (IsKeyLine(lines[i], &k, &v) && k.CmpNoCase(key) == 0)
            return v;
    return def;
}

wxString cfgKit::getkey(const wxString& section, int index) const
{
    wxArrayString lines;
    size_t b, e;
    if (index < 0 || !ReadLines(m_path, &lines) || !FindSection(lines, section, &b, &e))
        return wxString();
    wxString k, v;
    for (size_t i = b; i < e; i++)
        if (IsKeyLine(lines[i], &k, &v) && index-- == 0)
            return k;
    return wxString();
}

bool cfgKit::put(const wxString& section, const wxString& key, const wxString& value) const
{
    if (m_path.empty())
        return false;
    wxArrayString lines;
    // A file that cannot be read starts from no lines, so put creates it.
    ReadLines(m_path, &lines);
    // The file's final newline leaves an empty last element; without dropping it, each put would
    // add a blank line.
    if (!lines.empty() && lines.Last().empty())
        lines.RemoveAt(lines.GetCount() - 1);
    wxString v = value;
    // Values with a quote, ';', '#' or a trailing space are quoted: say "hi" becomes "say \"hi\"",
    // which IsKeyLine reads back as it was.
    if (v.find_first_of("\";#") != wxString::npos || v.EndsWith(" ")) {
        v.Replace("\"", "\\\"");
        v = "\"" + v + "\"";
    }
    const wxString line = key + "=" + v;
    size_t b, e;
    if (!FindSection(lines, section, &b, &e)) {
        if (!section.empty())
            lines.Add("[" + section + "]");
        lines.Add(line);
    } else {
        wxString k, old;
        size_t i = b;
        for (; i < e; i++)
            if (IsKeyLine(lines[i], &k, &old) && k.CmpNoCase(key) == 0)
                break;
        if (i < e)
            lines[i] = line;
        else
            lines.Insert(line, e);
    }
    wxLogNull quiet;
    wxFFile f;
    if (!f.Open(m_path, "wb"))
        return false;
    return f.Write(wxJoin(lines, '\n', '\0') + "\n", wxConvUTF8);
}

bool cfgKit::put(const wxString& section, const wxString& key, int value) const
{
    return put(section, key, wxString::Format("%d", value));
}
