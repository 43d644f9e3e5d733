// Behaviour of the main window that is not built yet. Each definition here keeps the window
// linking and behaving as the layout's default (the event is skipped, nothing changes) until its
// room is written: whoever builds one moves it to its room (BXFrameDraw.cpp, BXFrameUndo.cpp,
// BXFrameMouse.cpp, BXFrameGrid.cpp, BXFrameExport.cpp, ...) and deletes it here. The file goes
// when it is empty.
#include "BXFrame.h"

#include <wx/dragimag.h>

// --- Palette drag and drop ---
void BXFrame::OnToolMouseEvent(wxMouseEvent& event)
{
    event.Skip();
}

void BXFrame::OnFrameMouseEvent(wxMouseEvent& event)
{
    event.Skip();
}

void BXFrame::SetTip(const wxString& WXUNUSED(text), bool WXUNUSED(pending), int WXUNUSED(width)) {}

// Forgets every trace of a drag (the file commands start from a clean state).
void BXFrame::ResetDragDrop()
{
    delete DragImage;
    DragImage = nullptr;
    DragBlockData.clear();
    InsertMarkPos = wxPoint(-1, -1);
    DragBackStart = wxPoint(-1, -1);
    DragBackTarget = wxPoint(-1, -1);
}

// --- Worksheet mouse handling ---
void BXFrame::OnPanelMouseEvent(wxMouseEvent& event)
{
    event.Skip();
}

void BXFrame::OnPanelScrollDragStart(wxMouseEvent& event)
{
    event.Skip();
}

void BXFrame::OnPanelScrollDragEnd(wxMouseEvent& event)
{
    event.Skip();
}
