// Export to a folder (the device's memory card): the compiled program, the media files in the
// card's media folder under their own names, and there the playlist of the project's audio files.
// Everything goes through ReplacingFile below the folder the user chose: an old file stays whole
// until its new content is complete on the card, no link on the card is followed, and nothing
// outside the chosen folder is written.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>

// The names of an export: the compiled program (on the card, and where the compiler writes it),
// the card's media folder beside it, and the playlist in that folder.
constexpr char ProgramFileName[] = "startup.vxe";
constexpr char CardMediaFolder[] = "media";
constexpr char PlaylistFileName[] = "playlist.pls";

// Where a media file of this name lies on the card, seen from the card's top folder: so the
// generated program and the playlist name it.
wxString CardMediaPath(const wxString& name);

struct CardContent {
    wxString program;          // the compiled program
    wxArrayString media;       // the files for the media folder, in order; a path named twice
                               // (by a block and as an audio file) is one file
    wxArrayString playlist;    // the project's audio files
    bool withPlaylist = false; // the playlist is written; otherwise an old one is deleted
};

// The playlist of the audio files, an INI file as cfgKit writes it: section "Playlist", the keys
// "File1", "File2" ... with each file's own name on the card, then "NumberOfEntries" and
// "Version" (2). It is built whole in memory and goes onto the card in one step, so that a long
// list costs the card one write. Empty when a name holds a line break.
std::string PlaylistText(const wxArrayString& audio);

// Writes the content into the folder; the steps that failed, one sentence each (empty when all
// was written). A step that fails does not stop the others. Each media file is copied once, so a
// file that cannot be copied is reported once.
wxArrayString ExportToCard(const wxString& folder, const CardContent& content);
