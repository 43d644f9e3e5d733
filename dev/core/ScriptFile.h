// The script file (".zlk"): the generated Zelk program followed by a comment area that carries the
// worksheet, so that one file is both the program and the project.
#pragma once

#include <wx/string.h>

class Block;
class ToolInfo;

// Generates the program of the worksheet behind `root` (repeating the generation until the
// store-field declarations are stable) and writes the script file: file name, notes, declarations,
// program, notice, and the worksheet text `text` under the target name `target`. The file is
// replaced in one step through a temporary file in the same folder; false, with the old content
// kept (and no new file where there was none), when it cannot be read, created, written or
// replaced; the reason is logged. Afterwards every generated block holds the range of its lines in
// the saved file.
bool SaveScript(const wxString& path, const wxString& target, Block* root, const ToolInfo* tools,
                const wxString& text, const wxString& notes);

// The worksheet text of a script file: "[" + target + "]" when the data area names a target, then
// the data lines, each ended by a line feed; empty when the file cannot be read (the reason is
// logged), has no data area or a broken one. *notes, when given, receives the notes (lines joined
// by line feeds). The file is read piece by piece: the memory taken grows with the notes and the
// data area, not with the file.
wxString LoadScript(const wxString& path, wxString* notes);
