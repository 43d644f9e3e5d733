// LoadScript as it was written first, reading the whole file at once through the toolkit's text
// file: the yardstick for the reader that goes through a file piece by piece.
#pragma once

#include <wx/filefn.h>
#include <wx/string.h>
#include <wx/textfile.h>

// Returns the data block between "//-Begin" and "//-End" of a script, and optionally its comment
// header in notes. Notes are kept only if the first comment line names the file. Later comment
// lines lose their "//" and leading blanks and are joined with newlines. Any line that is not a
// comment ends both the notes and the data. A data line without the "//- " prefix clears the
// result and stops reading.
inline wxString WholeFileLoad(const wxString& path, wxString* notes)
{
    wxString result;
    wxString found;
    if (notes)
        notes->clear();
    wxTextFile file;
    if (!wxFileExists(path) || !file.Open(path))
        return result;
    const wxString expected = path.AfterLast('/');
    bool notesOn = notes != nullptr;
    bool nameSeen = false;
    bool dataOn = false;
    for (size_t n = 0; n < file.GetLineCount(); ++n) {
        wxString line = file.GetLine(n);
        line.Trim(true);
        if (line.length() < 2 || !line.StartsWith("//")) {
            notesOn = false;
            dataOn = false;
            continue;
        }
        if (notesOn) {
            if (!nameSeen) {
                if (line.Find(expected) > 0)
                    nameSeen = true;
                else
                    notesOn = false;
            } else {
                wxString text = line.Mid(2);
                text.Trim(false);
                found = found.empty() ? text : found + "\n" + text;
            }
        }
        if (line.StartsWith("//-Begin")) {
            dataOn = true;
            // In "//-Begin [x]" index 8 is the blank and index 9 the bracket, so the result starts
            // with "[x]" and a newline.
            if (line.length() > 9 && line[9] == '[')
                result = line.Mid(9) + "\n";
        } else if (line == "//-End") {
            break;
        } else if (dataOn) {
            if (!line.StartsWith("//- ")) {
                result.clear();
                break;
            }
            result += line.Mid(4) + "\n";
        }
    }
    if (notes)
        *notes = found;
    return result;
}
