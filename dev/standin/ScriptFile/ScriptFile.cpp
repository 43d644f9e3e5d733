/*
 * Writes a script text file and reads it back. SaveScript writes a comment header of the file name
 * and the notes, then a fixed notice, then the data area from "//-Begin [target]" to "//-End",
 * with each non-empty text line behind "//- ". LoadScript takes the notes from the comment lines
 * that follow a first line naming the file, and returns the data area starting with its "[target]"
 * line.
 */
#include "ScriptFile.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/filefn.h>
#include <wx/textfile.h>

bool SaveScript(const wxString& path, const wxString& target, Block*, const ToolInfo*,
                const wxString& text, const wxString& notes)
{
    wxString out = "// " + path.AfterLast('/') + "\n//\n";
    for (const wxString& n : wxSplit(notes, '\n', '\0'))
        out += n.Strip(wxString::both).empty() ? wxString("//\n")
                                               : "// " + n.Strip(wxString::both) + "\n";
    out += "\n\n\n// NOTE: The lines below are required for Tessel Designer.\n"
           "// If you edit or remove this comment, you will longer be able\n"
           "// to edit this program with Tessel Designer.\n//\n";
    out += "//-Begin [" + target + "]\n";
    for (const wxString& l : wxSplit(text, '\n', '\0'))
        if (!l.empty())
            out += "//- " + l + "\n";
    out += "//-End\n";
    // Writing to a side file and then renaming it over path leaves the old file untouched when the
    // write fails.
    const wxString temp = path + ".tmp";
    wxLogNull quiet;
    wxFFile f;
    if (!f.Open(temp, "wb"))
        return false;
    const bool ok = f.Write(out, wxConvUTF8) && f.Close();
    return ok && wxRenameFile(temp, path, true);
}

wxString LoadScript(const wxString& path, wxString* notes)
{
    wxString result, found;
    wxTextFile f;
    if (notes)
        notes->clear();
    if (!wxFileExists(path) || !f.Open(path))
        return result;
    const wxString name = path.AfterLast('/');
    bool notesOn = notes != nullptr, seenName = false, data = false;
    // The condition also admits a last line read at end of file; the Eof check at the bottom ends
    // the loop after that line.
    for (wxString line = f.GetFirstLine(); !f.Eof() || !line.empty(); line = f.GetNextLine()) {
        line = line.Strip(wxString::trailing);
        // Any line not starting with "//" ends both the notes and the data area; a result gathered
        // so far is kept.
        if (line.length() < 2 || !line.StartsWith("//")) {
            notesOn = data = false;
        } else {
            if (notesOn) {
                if (!seenName) {
                    // SaveScript's first line is "// name", so the name is found at index 3; a
                    // first comment line without the name turns the notes off.
                    if (line.Find(name) > 0)
                        seenName = true;
                    else
                        notesOn = false;
                } else {
                    const wxString n = line.Mid(2).Strip(wxString::leading);
                    found = found.empty() ? n : found + "\n" + n;
                }
            }
            if (line.Left(8) == "//-Begin") {
                data = true;
                // Index 9 is the '[' of "//-Begin [", so "//-Begin [main]" starts the result with
                // "[main]\n".
                result = line.length() > 9 && line[9] == '[' ? line.Mid(9) + "\n" : wxString();
            } else if (line == "//-End") {
                break;
            } else if (data) {
                if (line.StartsWith("//- ")) {
                    result += line.Mid(4) + "\n";
                } else {
                    // A data line without the "//- " prefix discards everything read so far.
                    result.clear();
                    break;
                }
            }
        }
        if (f.Eof())
            break;
    }
    if (notes)
        *notes = found;
    return result;
}
