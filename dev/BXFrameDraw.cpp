// Block pictures of the worksheet: the stretched kind picture with the parameter items painted on
// it, the focus outline, and painting the worksheet from these pictures.
#include "BXFrame.h"
#include "BXImages.h"
#include "BlockParamItems.h"
#include "BlockPictures.h"
#include "DropPlace.h"
#include "NumberText.h"
#include "WorksheetLayout.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>

#include <algorithm>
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
const wxBitmap* FootPicture(const WorksheetArt& art, const Block* block, int h, int* footY)
{
    if (block->m_tool && block->m_tool->IsEvent()) {
        *footY = h;
        return h > HeaderHeight ? art.EventTail : nullptr;
    }
    if (block->m_tool && block->m_tool->IsFlow() && !block->IsIfElse()) {
        *footY = h - FlowFootHeight;
        return block->NestLevel() % 2 != 0 ? art.FlowTail : art.FlowTail2;
    }
    return nullptr;
}

const wxBitmap& Or(const wxBitmap* bitmap)
{
    return bitmap ? *bitmap : wxNullBitmap;
}

// What a block of size (w, h) looks like without its parameter items.
BlockLook BodyLook(const WorksheetArt& art, const Block* block, int w, int h)
{
    BlockLook look;
    look.body = BodyPicture(block);
    look.foot = FootPicture(art, block, h, &look.footY);
    look.w = w;
    look.h = h;
    return look;
}

void SetPicture(WorksheetArt& art, Block* block, BlockLook look)
{
    delete block->m_bitmap;
    block->m_bitmap = new BlockPicture(art.Sources(), std::move(look));
}

// Draws the parameter items of a block onto its header. False when no graphics context could be
// made (the picture is left without items).
bool PaintItems(const wxFont& font, const std::vector<ParamItem>& items, wxBitmap& picture)
{
    wxMemoryDC dc;
    dc.SelectObject(picture);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) {
        dc.SelectObject(wxNullBitmap);
        return false;
    }
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const wxGraphicsFont white = gc->CreateFont(font, *wxWHITE);
    const wxGraphicsFont black = gc->CreateFont(font, *wxBLACK);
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

// The pixels of a part of a block picture. Items are painted when the part holds the header.
wxBitmap ComposePart(const BlockPictureSources& from, const BlockLook& look, const wxRect& part)
{
    const wxBitmap& kindPicture = Or(look.body);
    const wxImage& body = from.cache->SourceImage(kindPicture);
    const wxImage& bare = from.cache->BareBody(kindPicture);
    const wxImage* foot = look.foot ? &from.cache->SourceImage(*look.foot) : nullptr;
    wxBitmap picture(blockpic::ComposeBodyPart(body, bare, foot, look.footY, look.w, look.h, part));
    if (part.y == 0 && look.items && !look.items->items.empty())
        PaintItems(*from.font, look.items->items, picture);
    return picture;
}

// Cache key of a band of rows [y0, y1) of a picture: everything that decides its pixels.
std::wstring BandKey(WorksheetArt& art, const BlockLook& look, int y0, int y1)
{
    std::wstring key;
    key.reserve(96);
    AppendWholeNumber(key, (long long)art.PictureCache.SourceKey(Or(look.body)));
    key += L'|';
    AppendWholeNumber(key, (long long)art.PictureCache.SourceKey(Or(look.foot)));
    for (int v : {look.footY, look.w, look.h, y0, y1}) {
        key += L'|';
        AppendWholeNumber(key, v);
    }
    if (y0 == 0 && look.items)
        for (const ParamItem& item : look.items->items) {
            key += item.hasCaption ? L'\x1f' : L'\x1d';
            if (item.hasCaption)
                key.append(item.caption->wc_str(), item.caption->length());
            for (int v : {item.captionX, item.boxX, item.offset, RoundWidth(item.t * 64)}) {
                key += L'|';
                AppendWholeNumber(key, v);
            }
            key += L'\x1e';
            key.append(item.text.wc_str(), item.text.length());
        }
    return key;
}

// A band of rows of a picture, composed once and kept while it is used.
wxBitmap Band(WorksheetArt& art, const BlockLook& look, int width, int y0, int y1)
{
    const std::wstring key = BandKey(art, look, y0, y1);
    wxBitmap picture;
    if (!art.PictureCache.Find(key, &picture)) {
        picture = ComposePart(art.Sources(), look, wxRect(0, y0, width, y1 - y0));
        art.PictureCache.Store(key, picture);
    }
    return picture;
}

} // namespace

WorksheetArt::WorksheetArt()
{
    EventTail = png2bitmap(event_tail_png, event_tail_png_size);
    FlowTail = png2bitmap(flow_tail_png, flow_tail_png_size);
    FlowTail2 = png2bitmap(flow2_tail_png, flow2_tail_png_size);
    ErrorMark = png2bitmap(warning_png, warning_png_size);
    FontSmall = wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                       wxEmptyString, wxFONTENCODING_DEFAULT);
    FontLarge = FontSmall;
    FontSmall.SetPixelSize(wxSize(0, 13));
    FontLarge.SetPixelSize(wxSize(0, 18));
}

WorksheetArt::~WorksheetArt()
{
    delete EventTail;
    delete FlowTail;
    delete FlowTail2;
    delete ErrorMark;
}

BlockPicture::BlockPicture(const BlockPictureSources& from, BlockLook look)
    : m_from(from), m_look(std::move(look)), m_size(blockpic::BodySize(m_look.w, m_look.h))
{
}

wxImage BlockPicture::ConvertToImage() const
{
    return ComposePart(m_from, m_look, wxRect(m_size)).ConvertToImage();
}

bool BXFrame::ResizeBitmap(Block* block, const wxSize& size)
{
    wxCHECK_MSG(block && block->m_tool, false, "block && block->m_tool");
    const wxBitmap* current = block->m_bitmap;
    if (current && current->GetWidth() == size.x &&
        current->GetHeight() - PictureOverhang == size.y)
        return false;
    SetPicture(Art, block, BodyLook(Art, block, size.x, size.y));
    return true;
}

void BXFrame::UpdateBitmapParams(Block* block)
{
    wxCHECK_RET(block && block->m_tool, "block && block->m_tool");
    const ToolInfo* tool = block->m_tool;

    // The layout depends only on the kind and the values (and the font, whose change empties
    // the cache).
    std::wstring key;
    AppendWholeNumber(key, (long long)(uintptr_t)tool);
    key += L'|';
    AppendWholeNumber(key, tool->width);
    for (auto it = block->m_params.begin(); it != block->m_params.end(); ++it) {
        key += L'\x1e';
        key += it.View();
    }
    std::shared_ptr<const ParamLayout> items = Art.PictureCache.FindLayout(key);
    if (!items) {
        auto layout = std::make_shared<ParamLayout>();
        layout->items = ParamItems(Art.PictureCache, Art.FontSmall, block);
        layout->width = ParamItemsWidth(layout->items, tool->width);
        items = layout;
        Art.PictureCache.StoreLayout(key, items);
    }
    const int L = items->width;

    // The picture grows with its items but never shrinks while it exists.
    if (!block->m_bitmap || !(tool->width + L + 19 < block->m_bitmap->GetWidth())) {
        const int h = block->m_bitmap            ? block->m_bitmap->GetHeight() - PictureOverhang
                      : (tool && tool->IsFlow()) ? HeaderHeight + EmptyFlowGap + FlowFootHeight
                                                 : HeaderHeight;
        ResizeBitmap(block, wxSize(std::max(DefaultBlockWidth, tool->width + L + 20), h));
    }
    if (!block->m_bitmap)
        return;
    // Items go on a freshly composed body, so that no trace of longer earlier values remains.
    BlockLook look = BodyLook(Art, block, block->m_bitmap->GetWidth(),
                              block->m_bitmap->GetHeight() - PictureOverhang);
    look.items = std::move(items);
    SetPicture(Art, block, std::move(look));
}

void BXFrame::UpdateBitmapTree(Block* block)
{
    wxCHECK_RET(block && block->m_tool, "block && block->m_tool");
    if (block->m_childroot)
        for (Block* child = block->m_childroot->m_next; child; child = child->m_next)
            UpdateBitmapTree(child);
    wxSize size;
    CalcBlockSize(block, size, false);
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
    const int w = picture ? picture->GetWidth() : DefaultBlockWidth;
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

// Draws the rows of a block's picture that reach into `visible` (worksheet coordinates): the
// header and foot bands from the cache, the bar between them composed for the rows shown.
void DrawPicture(WorksheetArt& art, wxDC& dc, const Block* block, const wxPoint& pos,
                 const wxRect& visible)
{
    const auto* picture = dynamic_cast<const BlockPicture*>(block->m_bitmap);
    if (!picture) {
        const wxBitmap* shown = ShownPicture(block);
        if (shown && shown->IsOk())
            dc.DrawBitmap(*shown, pos, true);
        return;
    }
    const BlockLook& look = picture->Look();
    const wxSize size = picture->GetSize();
    const int top = std::max(0, visible.y - pos.y);
    const int bottom = std::min(size.y, visible.GetBottom() + 1 - pos.y);
    if (top >= bottom)
        return;
    const wxImage* foot = look.foot ? &art.PictureCache.SourceImage(*look.foot) : nullptr;
    const blockpic::BodyBands bands = blockpic::SplitBody(
        art.PictureCache.SourceImage(Or(look.body)), foot, look.footY, look.w, look.h);
    if (top < bands.headerEnd)
        dc.DrawBitmap(Band(art, look, size.x, 0, bands.headerEnd), pos, true);
    if (bottom > bands.footStart)
        dc.DrawBitmap(Band(art, look, size.x, bands.footStart, size.y),
                      pos + wxPoint(0, bands.footStart), true);
    const int barTop = std::max(top, bands.headerEnd);
    const int barBottom = std::min(bottom, bands.footStart);
    if (barTop < barBottom && visible.x < pos.x + 8) {
        const wxRect bar(0, barTop, std::min(8, size.x), barBottom - barTop);
        dc.DrawBitmap(ComposePart(art.Sources(), look, bar), pos + bar.GetPosition(), true);
    }
}

// What a paint of the worksheet draws with: the pictures, and the focused block with its outline.
struct Painter {
    WorksheetArt& art;
    const Block* focus;
    const wxBitmap* focusMark;

    // The focus outline and the warning triangle over a block's picture, in this order.
    void DrawMarks(wxDC& dc, const Block* block, const wxPoint& pos) const
    {
        if (block == focus && focusMark)
            dc.DrawBitmap(*focusMark, pos, true);
        if (!block->m_error.empty() && art.ErrorMark)
            dc.DrawBitmap(*art.ErrorMark, pos, true);
    }
};

// Paints a list with its subtrees, skipping what lies outside `visible` (worksheet coordinates).
// A block's picture covers the rows of all its nested blocks, and these sit to its right, so a
// subtree whose parent's rows miss the visible area, or that starts right of it, is skipped whole.
void DrawList(const Painter& p, wxDC& dc, Block* block, const wxPoint& origin,
              const wxRect& visible)
{
    for (; block; block = block->m_next) {
        if (!block->m_tool)
            continue;
        const wxPoint pos = origin + block->m_pos;
        const wxBitmap* picture = ShownPicture(block);
        if (picture && picture->IsOk()) {
            const wxRect r(pos, picture->GetSize());
            if (r.Intersects(visible)) {
                DrawPicture(p.art, dc, block, pos, visible);
                p.DrawMarks(dc, block, pos);
            }
            if (block->m_bitmap && (pos.y >= visible.GetBottom() + 1 || r.GetBottom() < visible.y ||
                                    pos.x > visible.GetRight()))
                continue;
        } else {
            p.DrawMarks(dc, block, pos);
        }
        if (block->m_childroot && block->m_childroot->m_next)
            DrawList(p, dc, block->m_childroot->m_next, pos, visible);
    }
}

} // namespace

void BXFrame::OnPaint(wxPaintEvent& WXUNUSED(event))
{
    Drag.HideImage();
    {
        wxPaintDC dc(m_panelWorksheet);
        m_panelWorksheet->DoPrepareDC(dc);
        // Only blocks that reach into the update region are drawn.
        wxRect visible = m_panelWorksheet->GetUpdateRegion().GetBox();
        if (visible.IsEmpty())
            visible = wxRect(m_panelWorksheet->GetClientSize());
        visible.SetPosition(m_panelWorksheet->CalcUnscrolledPosition(visible.GetPosition()));
        // The pictures go onto one opaque buffer, which the window shows in one step: the
        // display takes one picture per paint instead of one per block part.
        wxBitmap buffer(visible.GetSize(), 24);
        {
            wxMemoryDC mdc(buffer);
            mdc.SetBackground(wxBrush(m_panelWorksheet->GetBackgroundColour()));
            mdc.Clear();
            mdc.SetDeviceOrigin(-visible.x, -visible.y);
            DrawWorksheetArea(mdc, visible, false);
        }
        dc.DrawBitmap(buffer, visible.GetPosition(), false);
        // Bands of blocks scrolled out of sight go once the cache outgrows its budget.
        Art.PictureCache.Trim();
    }
    Drag.ShowImage();
}

void BXFrame::DrawWorksheetArea(wxDC& dc, const wxRect& area, bool background)
{
    if (background) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_panelWorksheet->GetBackgroundColour()));
        dc.DrawRectangle(area);
    }
    DrawList({Art, FocusBlock, BlockFocusMark}, dc, BlockRoot.m_next, wxPoint(0, 0), area);
    Drag.DrawInsertMark(dc);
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
    DrawList({Art, FocusBlock, BlockFocusMark}, dc, block, origin, visible);
    Art.PictureCache.Trim();
}

wxPoint BXFrame::BlockAbsPos(const Block* block) const
{
    return WorksheetPosition(block);
}

namespace
{

// Copies the pictures of a block and its descendants, skipping what lies outside `area`.
void BlitSubtree(WorksheetArt& art, wxDC& dc, const wxPoint& point, Block* block,
                 const wxRect& area)
{
    const wxBitmap* picture = ShownPicture(block);
    if (picture && picture->IsOk()) {
        const wxRect r(point, picture->GetSize());
        if (r.Intersects(area))
            DrawPicture(art, dc, block, point, area);
        // Nested blocks lie within their parent's rows and to the right of its left edge.
        if (block->m_bitmap &&
            (r.y > area.GetBottom() || r.GetBottom() < area.y || r.x > area.GetRight()))
            return;
    }
    if (block->m_childroot)
        for (Block* child = block->m_childroot->m_next; child; child = child->m_next)
            if (child->m_tool)
                BlitSubtree(art, dc, point + child->m_pos, child, area);
}

} // namespace

void BXFrame::BlockBlit(wxMemoryDC& dc, const wxPoint& point, Block* block)
{
    wxCHECK_RET(block && block->m_tool, "block && block->m_tool");
    // Only what reaches into the picture the device context draws on is composed.
    const wxSize size = dc.GetSize();
    BlitSubtree(Art, dc, point, block,
                wxRect(dc.DeviceToLogical(0, 0), wxSize(std::max(size.x, 1), std::max(size.y, 1))));
}

wxBitmap BXFrame::SubtreeDragPicture(Block* block, const wxPoint& hotspot, wxPoint* origin)
{
    *origin = wxPoint(0, 0);
    wxCHECK_MSG(block && block->m_tool, wxBitmap(1, 1), "block && block->m_tool");
    wxSize s;
    CalcBlockSize(block, s, true);
    const wxSize whole(std::max(s.x, 1), std::max(s.y + PictureOverhang, 1));
    // A tall script shows only a window's height around the pointer while it is carried: only
    // that part is drawn, which keeps the start of its move quick.
    wxRect screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        screens.Union(wxDisplay(i).GetGeometry());
    wxRect part = blockpic::ReachablePart(
        whole, hotspot, wxRect(ClientToScreen(wxPoint(0, 0)), GetClientSize()), screens);
    if (part.IsEmpty())
        part = wxRect(whole);
    *origin = part.GetPosition();

    // Drawn onto transparency rather than onto black made transparent afterwards: no mask has
    // to be computed, and the black of value boxes and texts stays in the picture.
    wxBitmap picture(part.GetSize(), 32);
    picture.UseAlpha();
    {
        wxMemoryDC dc(picture);
        BlockBlit(dc, -part.GetPosition(), block);
    }
    return picture;
}

Block* BXFrame::FindBlockWarning(Block* root, const wxPoint& point, const wxPoint& origin)
{
    if (!root)
        return nullptr;
    const wxBitmap* error = Art.ErrorMark;
    const wxSize mark = error && error->IsOk() ? error->GetSize() : wxSize(25, 23);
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
