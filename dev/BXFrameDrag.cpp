// Palette drag and drop, and the window timer that drives the drag-back animation and restores
// the splitter sashes at start-up.
#include "BXFrame.h"

#include <wx/dragimag.h>

void BXFrame::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    if (DragImage && DragBackStart != wxPoint(-1, -1)) {
        const int s = DragBackSteps;
        if (s >= 1) {
            // A tenth of the way per tick, from the drop point back to the target.
            const double x = (DragBackTarget.x * (10.0 - s) + DragBackStart.x * (double)s) / 10;
            const double y = (DragBackStart.y * (double)s + DragBackTarget.y * (10.0 - s)) / 10;
            DragImage->Move(wxPoint((int)x, (int)y));
            DragBackSteps = s - 1;
            return;
        }
        DragImage->Hide();
        DragImage->EndDrag();
        delete DragImage;
        DragImage = nullptr;
        DragBackStart = wxPoint(-1, -1);
        Timer.Stop();
        DragBackSteps = 0;
        if (!DragBlockData.empty())
            UndoStep(); // a refused move: put the subtree back where it was
        if (!PendingTip.empty()) {
            SetTip(PendingTip, false, PendingTipWidth);
            PendingTip.clear();
        }
        return;
    }

    if (StartupTicks >= 1) {
        StartupTicks--;
        if (StartupTicks == 0) {
            Timer.Stop();
            if (SashFrame > 50)
                m_splitterFrame->SetSashPosition(SashFrame, true);
            if (SashPanel > 50)
                m_splitterPanel->SetSashPosition(SashPanel, true);
        }
    }
}
