// The script file (".zlk"): the generated Zelk program followed by a comment area that carries the
// worksheet, so that one file is both the program and the project.
#pragma once

#include <wx/string.h>

#include <cstddef>

class Block;
class SystemNames;
class ToolInfo;

// Generates the program of the worksheet behind `root` with the target's kinds (`tools`) and system
// names (`system`), repeating the generation until the store-field declarations are stable, and
// writes the script file: file name, notes, declarations, program, notice, and the worksheet text
// `text` under the target name `target`. The file is written through ReplacingFile: it holds its
// old content until the new one is complete, and it keeps its links, owner, group, permissions,
// ACL and extended attributes. False, with the old content kept (and no new file where there was
// none), when it cannot be read, created, written or replaced; the reason is logged. Afterwards
// every generated block holds the range of its lines in the saved file; the store-field table was
// the save's own and is gone.
bool SaveScript(const wxString& path, const wxString& target, Block* root, const ToolInfo* tools,
                const SystemNames& system, const wxString& text, const wxString& notes);

// The most characters that the notes and the data area of a script may hold together: 4 MiB of
// plain text, where a worksheet of 10,000 blocks takes well under 1 MiB. A larger file is refused,
// so that a damaged or hostile file cannot take the designer's memory.
constexpr size_t MaxScriptKeptChars = 4u << 20;

// The worksheet text of a script file: "[" + target + "]" when the data area names a target, then
// the data lines, each ended by a line feed; empty when the file cannot be read (the reason is
// logged), has no data area or a broken one, or holds more than MaxScriptKeptChars of notes and
// data area (the reason is logged). A save of the file that is under way is waited for, and one
// that was interrupted is finished first (OpenWhole); one that cannot be finished leaves the file
// unread, and the logged reason says where its content is kept. *notes, when given, receives the
// notes (lines joined by line feeds). The file is read piece by piece: the memory taken grows with
// the notes and the data area, not with the file, and reading stops at the bound.
wxString LoadScript(const wxString& path, wxString* notes);
