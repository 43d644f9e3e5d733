// The project text: the whole worksheet as undo snapshots and script files hold it. Block records
// of every script (the worksheet text), then, when the project has audio files, the playlist lines
// "-1\t<0 or 1>" and "-2\t<path>"; a text read back from a script file begins with the target line
// "[name]". Writing never puts a target line: the target travels in the script file's marker.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>

class Block;
class SystemNames;
class ToolInfo;

// What a project text's playlist lines set: the option when an option line is read, and each
// audio file appended to files.
struct ProjectPlaylist {
    bool* option;
    wxArrayString* files;
};

// The project text of the blocks behind head (values written bare or quoted as the target's system
// names say, see Serialize); with playlist (and files in it), the option line and one line per file
// follow the records.
wxString WriteProjectText(const Block* head, const SystemNames& system,
                          const ProjectPlaylist* playlist);

// The project as the undo history holds it, appended to text: as WriteProjectText with the
// playlist option and audio files, and the option line also without audio files while the option is
// off, so that every change of the project's properties is a change of the snapshot. Read back with
// ReadProjectText, the option first set on (its value when no line names it).
void WriteProjectSnapshot(std::wstring& text, const Block* head, const SystemNames& system,
                          bool option, const wxArrayString& files);

// Where the block records of a text begin: after a first line "[name]" (name to *target, which is
// left alone when the text has no such line), else at 0.
size_t ReadTargetLine(const wxString& text, wxString* target);

// Whether the line at pos is a playlist line: its leading number (ReadWholeNumber) is -1 or -2,
// which goes to *number.
bool IsPlaylistLine(const wxString& text, size_t pos, long long* number = nullptr);

// Reads a project text: the target line into *target (see ReadTargetLine), every block it holds
// appended to the list behind head (kinds from the tool list behind tools), top-level positions
// held within the worksheet's bounds. Playlist lines set *playlist when given and are skipped
// otherwise; records that yield no block are skipped. Never fails: whatever cannot be read is left
// out.
void ReadProjectText(const wxString& text, const ToolInfo* tools, Block* head, wxString* target,
                     const ProjectPlaylist* playlist);

// The number of block records a text holds: every non-empty line but the target line and the
// playlist lines, nested records included. Compared with the blocks read, it tells how many were
// left out.
int CountProjectRecords(const wxString& text);
