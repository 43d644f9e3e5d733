/*
 * Drives the project properties dialog, which keeps an ordered list of audio file paths and a
 * playlist option. The dialog shows one "Path" column and enables Remove, Move up and Move down
 * from the current selection. Those buttons stay disabled whenever the selection is cleared or
 * emptied. The caller fills the dialog through SetOptionPlaylist and SetFileList before showing
 * it. It reads m_files and m_playlist after OK, which is the only place they are written from the
 * controls; Cancel leaves both unchanged.
 */
#include "BXPropertiesAudio.h"

BXPropertiesAudio::BXPropertiesAudio(wxWindow* parent)
    : PropertiesAudio(parent, wxID_ANY, "Project properties", wxDefaultPosition, wxDefaultSize,
                      wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_playlist(true)
{
    DisableListButtons();
    m_chkPlaylist->SetValue(m_playlist);
    // ClearAll removes columns as well as items, so the single column is inserted again here and
    // in SetFileList.
    m_listFiles->ClearAll();
    m_listFiles->InsertColumn(0, "Path", wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
}

BXPropertiesAudio::~BXPropertiesAudio() = default;

void BXPropertiesAudio::DisableListButtons()
{
    m_btnRemove->Enable(false);
    m_btnMoveDown->Enable(false);
    m_btnMoveUp->Enable(false);
}

wxArrayInt BXPropertiesAudio::SelectedRows() const
{
    wxArrayInt rows;
    // Collects rows in ascending order; the move handlers rely on rows[0] being the topmost and
    // Last() the bottommost.
    for (long row = m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_listFiles->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.Add((int)row);
    return rows;
}

void BXPropertiesAudio::SetOptionPlaylist(bool flag)
{
    m_playlist = flag;
    m_chkPlaylist->SetValue(flag);
}

void BXPropertiesAudio::SetFileList(const wxArrayString& files)
{
    m_listFiles->ClearAll();
    m_listFiles->InsertColumn(0, "Path", wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
    for (size_t n = 0; n < files.GetCount(); ++n)
        m_listFiles->InsertItem((long)n, files[n]);
    m_listFiles->SetColumnWidth(0, wxLIST_AUTOSIZE);
    DisableListButtons();
}

void BXPropertiesAudio::OnFileSelect(wxListEvent& WXUNUSED(event))
{
    const wxArrayInt rows = SelectedRows();
    m_btnRemove->Enable(!rows.IsEmpty());
    if (rows.IsEmpty()) {
        m_btnMoveDown->Enable(false);
        m_btnMoveUp->Enable(false);
        return;
    }
    // Example: rows {0, 2} of 4 disable Up (row 0 is the top) and enable Down (row 2 is below the
    // last row, 3).
    m_btnMoveUp->Enable(rows[0] > 0);
    m_btnMoveDown->Enable(rows.Last() < m_listFiles->GetItemCount() - 1);
}

void BXPropertiesAudio::OnAddFile(wxFileDirPickerEvent& event)
{
    // The same track may be played more than once: duplicates are allowed.
    m_listFiles->InsertItem(m_listFiles->GetItemCount(), event.GetPath());
    m_listFiles->SetColumnWidth(0, wxLIST_AUTOSIZE);
    // The new row is unselected and every other selection is cleared, so disabling the buttons
    // matches the list.
    for (int row : SelectedRows())
        m_listFiles->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    DisableListButtons();
}

void BXPropertiesAudio::OnMoveUp(wxCommandEvent& WXUNUSED(event))
{
    const wxArrayInt rows = SelectedRows();
    if (rows.IsEmpty() || rows[0] <= 0)
        return;
    // Working top-down, each row swaps with the one above it, so rows below keep their indices;
    // {1, 2} become {0, 1}.
    for (int row : rows) {
        const wxString text = m_listFiles->GetItemText(row);
        m_listFiles->DeleteItem(row);
        m_listFiles->InsertItem(row - 1, text);
        m_listFiles->SetItemState(row - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

void BXPropertiesAudio::OnMoveDown(wxCommandEvent& WXUNUSED(event))
{
    const wxArrayInt rows = SelectedRows();
    if (rows.IsEmpty() || rows.Last() >= m_listFiles->GetItemCount() - 1)
        return;
    // Bottom-up for the same reason as in OnMoveUp: moving a row down never shifts the selected
    // rows above it.
    for (size_t n = rows.GetCount(); n > 0; --n) {
        const int row = rows[n - 1];
        const wxString text = m_listFiles->GetItemText(row);
        m_listFiles->DeleteItem(row);
        m_listFiles->InsertItem(row + 1, text);
        m_listFiles->SetItemState(row + 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

void BXPropertiesAudio::OnRemoveFiles(wxCommandEvent& WXUNUSED(event))
{
    // The search restarts from -1 after each delete because the rows below shift up by one.
    for (long row = m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_listFiles->DeleteItem(row);
    DisableListButtons();
}

void BXPropertiesAudio::OnCancel(wxCommandEvent& WXUNUSED(event))
{
    EndModal(wxID_CANCEL);
}

void BXPropertiesAudio::OnOK(wxCommandEvent& WXUNUSED(event))
{
    m_files.Clear();
    for (int row = 0; row < m_listFiles->GetItemCount(); ++row)
        m_files.Add(m_listFiles->GetItemText(row));
    m_playlist = m_chkPlaylist->GetValue();
    EndModal(wxID_OK);
}
