/*
 * Writes an export onto the chosen card folder in a fixed order: the program first, then each
 * distinct media file into the media folder, then the playlist, which is either written or
 * removed. Each failed step adds one sentence and the rest still run. The playlist text comes from
 * cfgKit as parallel key and value arrays.
 */
#include "CardExport.h"

#include "ReplacingFile.h"
#include "cfgKit.h"

#include <wx/filename.h>

#include <set>

wxString CardMediaPath(const wxString& name)
{
    return wxString(CardMediaFolder) + "/" + name;
}

std::string PlaylistText(const wxArrayString& audio)
{
    wxArrayString keys, values;
    for (size_t n = 0; n < audio.GetCount(); ++n) {
        // Keys count from 1, so audio ["a/x.mp3","b/y.wav"] gives File1=media/x.mp3,
        // File2=media/y.wav and NumberOfEntries=2.
        keys.Add(wxString::Format("File%d", (int)n + 1));
        values.Add(CardMediaPath(wxFileName(audio[n]).GetFullName()));
    }
    keys.Add("NumberOfEntries");
    values.Add(wxString::Format("%d", (int)audio.GetCount()));
    keys.Add("Version");
    values.Add("2");
    return cfgKit::text("Playlist", keys, values);
}

namespace
{

bool WritePlaylist(const WriteFolder& media, const wxArrayString& audio, wxString* why)
{
    const wxString name = PlaylistFileName;
    const std::string text = PlaylistText(audio);
    if (text.empty()) {
        *why = wxString::Format("Could not write the file '%s': the name of an audio file holds "
                                "a line break.",
                                media.PathOf(name));
        return false;
    }
    ReplacingFile out;
    // Short-circuit order: Write and Commit run only after Create succeeds, and any failure leaves
    // its reason in out.Error().
    if (out.Create(media, name) && out.Write(text.data(), text.size()) && out.Commit())
        return true;
    *why = out.Error();
    return false;
}

} // namespace

wxArrayString ExportToCard(const wxString& folder, const CardContent& content)
{
    wxArrayString failures;
    WriteFolder card;
    if (!card.Open(folder)) {
        failures.Add(card.Error());
        return failures;
    }
    wxString why;
    if (!CopyReplacing(content.program, card, ProgramFileName, &why))
        failures.Add(why);

    WriteFolder media;
    if (!media.Open(card, CardMediaFolder))
        failures.Add(media.Error());
    // insert(...).second is false for a path already seen, so a repeated path is neither copied
    // nor reported again.
    std::set<wxString> copied;
    for (const wxString& file : content.media)
        if (copied.insert(file).second &&
            !CopyReplacing(file, media, wxFileName(file).GetFullName(), &why))
            failures.Add(why);

    if (content.withPlaylist) {
        if (!WritePlaylist(media, content.playlist, &why))
            failures.Add(why);
    } else if (media.Ok() && !media.Remove(PlaylistFileName)) {
        failures.Add(media.Error());
    }
    return failures;
}
