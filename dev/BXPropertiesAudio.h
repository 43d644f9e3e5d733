// The project properties dialog: the project's additional audio files, in order, and whether a
// playlist is written for them. The caller reads m_files and m_playlist after OK.
#pragma once

#include "bx_gui.h"

#include <wx/arrstr.h>

class BXPropertiesAudio : public PropertiesAudio
{
public:
    explicit BXPropertiesAudio(wxWindow* parent);
    ~BXPropertiesAudio() override;

    void SetOptionPlaylist(bool flag);
    void SetFileList(const wxArrayString& files);

    wxArrayString m_files; // the audio files in list order; filled by OK
    bool m_playlist;       // "Create playlist"

protected:
    void OnFileSelect(wxListEvent& event) override;
    void OnAddFile(wxFileDirPickerEvent& event) override;
    void OnMoveUp(wxCommandEvent& event) override;
    void OnMoveDown(wxCommandEvent& event) override;
    void OnRemoveFiles(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    void DisableListButtons();
    wxArrayInt SelectedRows() const;
};
