// Block pictures of the worksheet: the stretched kind picture with the parameter items painted on
// it, the focus outline, and painting the worksheet from these pictures.
#include "BXFrame.h"
#include "BXImages.h"
#include "BlockParamItems.h"
#include "BlockPictures.h"
#include "NumberText.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/generic/dragimgg.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

// The kind picture a block is drawn from: flow kinds alternate their shade by nesting level, the
// others by their place among the siblings of their category, so neighbours stand apart.
const wxBitmap* BodyPicture(const Block* block)
{
    const ToolInfo* tool = block->m_tool;
    const int parity = (tool && tool->IsFlow()) ? block->NestLevel() : block->BlockSequence();
    if (parity % 2 != 0 || !tool->image2)
        return tool->image;
    return tool->image2;
}

// The foot a block of height h carries, and where it goes.
const wxBitmap* FootPicture(const BXFrame& frame, const Block* block, int h, int* footY)
{
    if (block->m_tool && block->m_tool->IsEvent()) {
        *footY = h;
        return h >= 27 ? frame.EventTail : nullptr;
    }
    if (block->m_tool && block->m_tool->IsFlow() && !block->IsIfElse()) {
        *footY = h - 12;
        return block->NestLevel() % 2 != 0 ? frame.FlowTail : frame.FlowTail2;
    }
    return nullptr;
}

const wxBitmap& Or(const wxBitmap* bitmap)
{
    return bitmap ? *bitmap : wxNullBitmap;
}

// Cache key of the unpainted body of a block at size (w, h).
std::wstring BodyKey(BXFrame& frame, const Block* block, int w, int h)
{
    int footY = 0;
    const wxBitmap* foot = FootPicture(frame, block, h, &footY);
    std::wstring key;
    key.reserve(96);
    AppendWholeNumber(key, (long long)frame.PictureCache.SourceKey(Or(BodyPicture(block))));
    key += L'|';
    AppendWholeNumber(key, (long long)frame.PictureCache.SourceKey(Or(foot)));
    key += L'|';
    AppendWholeNumber(key, footY);
    key += L'|';
    AppendWholeNumber(key, w);
    key += L'|';
    AppendWholeNumber(key, h);
    return key;
}

// The body of a block at size (w, h): steps of a resize without giving it to the block.
wxBitmap ComposeBlockBody(BXFrame& frame, const Block* block, int w, int h)
{
    const std::wstring key = BodyKey(frame, block, w, h);
    wxBitmap picture;
    if (frame.PictureCache.Find(key, &picture))
        return picture;
    int footY = 0;
    const wxBitmap* foot = FootPicture(frame, block, h, &footY);
    const wxBitmap& kindPicture = Or(BodyPicture(block));
    const wxImage& body = frame.PictureCache.SourceImage(kindPicture);
    const wxImage& bare = frame.PictureCache.BareBody(kindPicture);
    const wxImage* footImage = foot ? &frame.PictureCache.SourceImage(*foot) : nullptr;
    picture = wxBitmap(blockpic::ComposeBody(body, bare, footImage, footY, w, h));
    frame.PictureCache.Store(key, picture);
    return picture;
}

// Cache key of what UpdateBitmapParams makes of a block whose picture has the given size (or
// none: height -7). The outcome depends only on that size, the kind and the raw values, so a
// worksheet rebuilt by Undo finds its pictures without measuring a text again.
std::wstring ResultKey(BXFrame& frame, const Block* block, const wxSize& picture)
{
    std::wstring key = L"R";
    key += BodyKey(frame, block, picture.x, picture.y - 6);
    key += L'|';
    AppendWholeNumber(key, (long long)(uintptr_t)block->m_tool);
    key += L'|';
    AppendWholeNumber(key, block->m_tool->id);
    for (const wxString& value : block->m_params) {
        key += L'\x1e';
        key.append(value.wc_str(), value.length());
    }
    return key;
}

// Draws the parameter items of a block onto a copy of its body picture. False when no graphics
// context could be made (the picture is left without items).
bool PaintItems(BXFrame& frame, const std::vector<ParamItem>& items, wxBitmap& picture)
{
    wxMemoryDC dc;
    dc.SelectObject(picture); // unshares: the body picture may be shown by other blocks
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) {
        dc.SelectObject(wxNullBitmap);
        return false;
    }
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const wxGraphicsFont white = gc->CreateFont(frame.FontSmall, *wxWHITE);
    const wxGraphicsFont black = gc->CreateFont(frame.FontSmall, *wxBLACK);
    gc->SetPen(wxPen(*wxBLACK, 1));
    gc->SetBrush(*wxWHITE_BRUSH);
    for (const ParamItem& item : items) {
        if (item.hasCaption) {
            gc->SetFont(white);
            gc->DrawText(*item.caption, item.captionX, 6);
        }
        gc->DrawRoundedRectangle(item.boxX, 4, item.t + 8, 17, 2);
        gc->SetFont(black);
        gc->DrawText(item.text, item.boxX + 4 + item.offset, 6);
    }
    gc.reset();
    dc.SelectObject(wxNullBitmap);
    return true;
}

// PaintItems for pictures of any height: the items lie in the header, so only the header rows
// are drawn on, and a tall picture (a script of many blocks) is not handed to the graphics
// library whole.
bool PaintHeaderItems(BXFrame& frame, const std::vector<ParamItem>& items, wxBitmap& picture)
{
    constexpr int HeaderRows = 32;
    if (picture.GetHeight() <= HeaderRows)
        return PaintItems(frame, items, picture);
    wxBitmap header = picture.GetSubBitmap(wxRect(0, 0, picture.GetWidth(), HeaderRows));
    if (!PaintItems(frame, items, header))
        return false;
    wxImage whole = picture.ConvertToImage();
    const wxImage top = header.ConvertToImage();
    if (!whole.IsOk() || !top.IsOk() || top.GetWidth() != whole.GetWidth() ||
        whole.HasAlpha() != top.HasAlpha())
        return PaintItems(frame, items, picture);
    const size_t row = (size_t)whole.GetWidth();
    std::memcpy(whole.GetData(), top.GetData(), row * 3 * HeaderRows);
    if (whole.HasAlpha())
        std::memcpy(whole.GetAlpha(), top.GetAlpha(), row * HeaderRows);
    picture = wxBitmap(whole);
    return true;
}

} // namespace

bool BXFrame::ResizeBitmap(Block* block, const wxSize& size)
{
    wxCHECK_MSG(block && block->m_tool, false, "block != __null && block->m_tool != __null");
    const wxBitmap* current = block->m_bitmap;
    if (current && current->GetWidth() == size.x && current->GetHeight() - 6 == size.y)
        return false;
    const wxBitmap picture = ComposeBlockBody(*this, block, size.x, size.y);
    block->SetBitmap(&picture);
    return true;
}

void BXFrame::UpdateBitmapParams(Block* block)
{
    wxCHECK_RET(block && block->m_tool, "block != __null && block->m_tool != __null");
    const ToolInfo* tool = block->m_tool;

    const std::wstring result =
        ResultKey(*this, block, block->m_bitmap ? block->m_bitmap->GetSize() : wxSize(-1, -7));
    wxBitmap picture;
    if (PictureCache.Find(result, &picture)) {
        block->SetBitmap(&picture);
        return;
    }

    const std::vector<ParamItem> items = ParamItems(*this, block);
    const int L = ParamItemsWidth(items, tool->width);

    // The picture grows with its items but never shrinks while it exists.
    if (!block->m_bitmap || !(tool->width + L + 19 < block->m_bitmap->GetWidth())) {
        const int h = block->m_bitmap            ? block->m_bitmap->GetHeight() - 6
                      : (tool && tool->IsFlow()) ? 44
                                                 : 26;
        ResizeBitmap(block, wxSize(std::max(160, tool->width + L + 20), h));
    }
    if (!block->m_bitmap)
        return;
    const int w = block->m_bitmap->GetWidth();
    const int h = block->m_bitmap->GetHeight() - 6;

    // Items go on a freshly composed body, so that no trace of longer earlier values remains.
    std::wstring key = BodyKey(*this, block, w, h);
    key += L'|';
    AppendWholeNumber(key, tool->width);
    for (const ParamItem& item : items) {
        key += item.hasCaption ? L'\x1f' : L'\x1d';
        if (item.hasCaption)
            key.append(item.caption->wc_str(), item.caption->length());
        key += L'\x1e';
        key.append(item.text.wc_str(), item.text.length());
    }
    if (!PictureCache.Find(key, &picture)) {
        picture = ComposeBlockBody(*this, block, w, h);
        if (!items.empty() && !PaintHeaderItems(*this, items, picture)) {
            block->SetBitmap(&picture); // no graphics context: no items, and nothing kept
            return;
        }
        PictureCache.Store(key, picture);
    }
    PictureCache.Store(result, picture);
    block->SetBitmap(&picture);
}

void BXFrame::UpdateBitmapTree(Block* block)
{
    wxCHECK_RET(block && block->m_tool, "block != __null && block->m_tool != __null");
    if (block->m_childroot)
        for (Block* child = block->m_childroot->m_next; child; child = child->m_next)
            UpdateBitmapTree(child);
    wxSize size;
    CalcBlockSize(block, size, false);
    // What the two steps below would make, when it was made before.
    wxBitmap picture;
    if (PictureCache.Find(ResultKey(*this, block, wxSize(size.x, size.y + 6)), &picture)) {
        block->SetBitmap(&picture);
        return;
    }
    ResizeBitmap(block, size);
    UpdateBitmapParams(block);
}

void BXFrame::UpdateFocusMark()
{
    delete BlockFocusMark;
    BlockFocusMark = nullptr;
    if (!FocusBlock || !FocusBlock->m_tool)
        return;
    const ToolInfo* tool = FocusBlock->m_tool;
    wxBitmap* outline;
    if (tool->IsEvent())
        outline = png2bitmap(event_f_png, event_f_png_size);
    else if (tool->IsElse())
        outline = png2bitmap(else_f_png, else_f_png_size);
    else if (tool->IsFlow())
        outline = png2bitmap(flow_f_png, flow_f_png_size);
    else
        outline = png2bitmap(action_f_png, action_f_png_size);
    const wxBitmap* picture = FocusBlock->m_bitmap;
    const int w = picture ? picture->GetWidth() : 160;
    const wxImage image = outline && outline->IsOk() ? outline->ConvertToImage() : wxImage();
    BlockFocusMark = new wxBitmap(blockpic::ComposeFocus(image, w, picture != nullptr));
    delete outline;
}

// ---------------------------------------------------------------------------------------------
// Painting

namespace
{

const wxBitmap* ShownPicture(const Block* block)
{
    return block->m_bitmap ? block->m_bitmap : BodyPicture(block);
}

// Paints a list with its subtrees, skipping what lies outside `visible` (worksheet coordinates).
// A block's picture covers the rows of all its nested blocks, and these sit to its right, so a
// subtree whose parent's rows miss the visible area, or that starts right of it, is skipped whole.
void DrawList(BXFrame& frame, wxDC& dc, Block* block, const wxPoint& origin, const wxRect& visible)
{
    for (; block; block = block->m_next) {
        if (!block->m_tool)
            continue;
        const wxPoint pos = origin + block->m_pos;
        const wxBitmap* picture = ShownPicture(block);
        if (picture && picture->IsOk()) {
            const wxRect r(pos, picture->GetSize());
            if (r.Intersects(visible)) {
                dc.DrawBitmap(*picture, pos, true);
                if (block == frame.FocusBlock && frame.BlockFocusMark)
                    dc.DrawBitmap(*frame.BlockFocusMark, pos, true);
                if (!block->m_error.empty() && frame.ErrorMark)
                    dc.DrawBitmap(*frame.ErrorMark, pos, true);
            }
            if (block->m_bitmap && (pos.y >= visible.GetBottom() + 1 || r.GetBottom() < visible.y ||
                                    pos.x > visible.GetRight()))
                continue;
        } else {
            if (block == frame.FocusBlock && frame.BlockFocusMark)
                dc.DrawBitmap(*frame.BlockFocusMark, pos, true);
            if (!block->m_error.empty() && frame.ErrorMark)
                dc.DrawBitmap(*frame.ErrorMark, pos, true);
        }
        if (block->m_childroot && block->m_childroot->m_next)
            DrawList(frame, dc, block->m_childroot->m_next, pos, visible);
    }
}

} // namespace

void BXFrame::OnPaint(wxPaintEvent& WXUNUSED(event))
{
    if (DragImage)
        DragImage->Hide();
    {
        wxPaintDC dc(m_panelWorksheet);
        m_panelWorksheet->DoPrepareDC(dc);
        // Only blocks that reach into the update region are drawn.
        wxRect visible = m_panelWorksheet->GetUpdateRegion().GetBox();
        if (visible.IsEmpty())
            visible = wxRect(m_panelWorksheet->GetClientSize());
        visible.SetPosition(m_panelWorksheet->CalcUnscrolledPosition(visible.GetPosition()));
        DrawList(*this, dc, BlockRoot.m_next, wxPoint(0, 0), visible);
        if (InsertMarkPos != wxPoint(-1, -1) && DragInsertMark)
            dc.DrawBitmap(*DragInsertMark, InsertMarkPos.x, InsertMarkPos.y + 24, true);
    }
    if (DragImage)
        DragImage->Show();
}

void BXFrame::DrawBlock(wxDC& dc, Block* block, const wxPoint& origin)
{
    // Only blocks that reach into the device context's clipping box are drawn.
    wxRect visible;
    dc.GetClippingBox(visible);
    if (visible.IsEmpty()) {
        const wxSize size = dc.GetSize();
        visible =
            wxRect(dc.DeviceToLogical(0, 0), wxSize(std::max(size.x, 1), std::max(size.y, 1)));
    }
    DrawList(*this, dc, block, origin, visible);
}

wxPoint BXFrame::BlockAbsPos(const Block* block) const
{
    wxPoint pos;
    for (; block; block = block->m_parent)
        pos += block->m_pos;
    return pos;
}

void BXFrame::BlockBlit(wxMemoryDC& dc, const wxPoint& point, Block* block)
{
    wxCHECK_RET(block && block->m_tool, "block != __null && block->m_tool != __null");
    const wxBitmap* picture = ShownPicture(block);
    if (picture && picture->IsOk())
        dc.DrawBitmap(*picture, point, true);
    if (block->m_childroot)
        for (Block* child = block->m_childroot->m_next; child; child = child->m_next)
            BlockBlit(dc, point + child->m_pos, child);
}

Block* BXFrame::FindBlockWarning(Block* root, const wxPoint& point, const wxPoint& origin)
{
    if (!root)
        return nullptr;
    const wxSize mark = ErrorMark && ErrorMark->IsOk() ? ErrorMark->GetSize() : wxSize(25, 23);
    for (Block* b = root->m_next; b; b = b->m_next) {
        const wxPoint a = origin + b->m_pos;
        if (b->m_childroot)
            if (Block* hit = FindBlockWarning(b->m_childroot, point, a))
                return hit;
        if (wxRect(a, mark).Contains(point))
            return b;
    }
    return nullptr;
}
