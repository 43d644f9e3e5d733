// Worksheet geometry as the window applies it: which value box lies under a point (measured text)
// and the worksheet window's scrollable size. The arithmetic of sizes, places and extents is the
// core's WorksheetLayout.
#include "BXFrame.h"
#include "BlockParamItems.h"
#include "BlockPictures.h"
#include "WorksheetLayout.h"

void BXFrame::CalcBlockSize(Block* block, wxSize& size, bool nested)
{
    wxCHECK_RET(block && block->m_tool, "block && block->m_tool");
    size = BlockSize(block, nested);
}

void BXFrame::FormatBlock(Block* block, bool fromRoot)
{
    PlaceNestedBlocks(block, fromRoot);
}

int BXFrame::BlockParamIndex(Block* block, const wxPoint& point, wxRect* rect)
{
    if (!block || !block->m_tool)
        return -1;
    if (point.y < 4 || point.y > 17 || block->m_tool->plabel.IsEmpty())
        return -1;
    if (!Art.PictureCache.CanMeasure(Art.FontSmall))
        return -1;
    for (const ParamItem& item : ParamItems(Art.PictureCache, Art.FontSmall, block)) {
        const int x0 = item.boxX;
        if (x0 <= point.x && point.x < x0 + RoundWidth(item.t) + 8) {
            if (rect)
                *rect = wxRect(x0, 4, RoundWidth(item.t) + 8, 17);
            return item.index;
        }
    }
    return -1;
}

void BXFrame::LayoutWorksheet()
{
    SpreadScripts(&BlockRoot);
}

namespace
{

// Sets the worksheet's scrollable size from the scripts' extents. It keeps the part in view: a
// worksheet that shrank under the view would pull the view back, and what the user just dropped or
// moved there would jump away from where it was let go.
void SetSheetVirtualSize(wxScrolledWindow* sheet, const ScriptExtents& extents)
{
    if (!sheet)
        return;
    const wxSize client = sheet->GetClientSize();
    const wxPoint end = sheet->CalcUnscrolledPosition(wxPoint(client.x, client.y));
    const wxSize size = WorksheetVirtualSize(extents, wxSize(end.x, end.y));
    if (sheet->GetVirtualSize() != size)
        sheet->SetVirtualSize(size);
}

} // namespace

void BXFrame::CalcWorksheetOutline()
{
    const ScriptExtents e = MeasureScripts(&BlockRoot);
    if (!e.any) {
        Refresh();
        SetSheetVirtualSize(m_panelWorksheet, e);
        return;
    }
    if (ShiftScriptsIntoView(&BlockRoot, e))
        Refresh();
    SetSheetVirtualSize(m_panelWorksheet, e);
}

void BXFrame::UpdateWorksheetVirtualSize()
{
    SetSheetVirtualSize(m_panelWorksheet, MeasureScripts(&BlockRoot));
}
