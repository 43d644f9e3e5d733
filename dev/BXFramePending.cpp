// Behaviour of the main window that is not built yet. Each definition here keeps the window
// linking and behaving as the layout's default (the event is skipped, nothing changes) until its
// room is written: whoever builds one moves it to its room (BXFrameDraw.cpp, BXFrameUndo.cpp,
// BXFrameMouse.cpp, BXFrameGrid.cpp, BXFrameExport.cpp, ...) and deletes it here. The file goes
// when it is empty.
#include "BXFrame.h"

// --- File commands ---
void BXFrame::OnNew(wxCommandEvent& event)
{
    event.Skip();
}

void BXFrame::OnOpen(wxCommandEvent& event)
{
    event.Skip();
}

void BXFrame::OnSave(wxCommandEvent& event)
{
    event.Skip();
}

void BXFrame::OnSaveAs(wxCommandEvent& event)
{
    event.Skip();
}

// --- Build and export ---
void BXFrame::OnExport(wxCommandEvent& event)
{
    event.Skip();
}

void BXFrame::OnProperties(wxCommandEvent& event)
{
    event.Skip();
}
