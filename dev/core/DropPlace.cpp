#include "DropPlace.h"

#include "Blocks.h"
#include "WorksheetLayout.h"

#include <algorithm>

namespace
{

// While a block is dragged, the drop areas reach this much further down, so that a block held
// just below a header or a foot still finds it.
constexpr int DragReach = 8;

// The drop areas of a block at absolute position a.
wxRect HeaderArea(const Block* b, const wxPoint& a, bool dragging)
{
    return wxRect(a.x, a.y, PictureSize(b).x, HeaderHeight + (dragging ? DragReach : 0));
}

bool HasFootArea(const Block* b)
{
    return b->m_tool && b->m_tool->IsFlow() && !b->IsIfElse();
}

// The foot closes the block: it ends at the block's bottom edge, above the picture's overhang.
wxRect FootArea(const Block* b, const wxPoint& a, bool dragging)
{
    const wxSize picture = PictureSize(b);
    const int top = a.y + picture.y - PictureOverhang - FlowFootHeight;
    return wxRect(a.x, top, picture.x, FlowFootHeight + (dragging ? DragReach : 0));
}

// Snapped to the 16-pixel grid of top-level positions: to the nearest multiple.
int Snap(int v)
{
    return (v + 8) / 16 * 16;
}

DropPlace Refuse(const wxString& tip = wxString(), int width = 0)
{
    DropPlace place;
    place.tip = tip;
    place.tipWidth = tip.empty() ? 0 : width;
    return place;
}

DropPlace Place(DropPlace::Kind kind, Block* block, const wxPoint& pos)
{
    DropPlace place;
    place.kind = kind;
    place.block = block;
    place.pos = pos;
    return place;
}

DropPlace ChooseEventPlace(Block* root, const ToolInfo* tool, const wxRect& image,
                           const wxSize& virt, bool visible, bool moved)
{
    wxRect r = image;
    // A script moved on the worksheet goes where the pointer lets it go: grabbed far from its
    // corner, its picture may reach past the left or top edge, and is held at that edge.
    if (moved && visible) {
        r.x = std::max(r.x, 0);
        r.y = std::max(r.y, 0);
    }
    const int X = r.x, Y = r.y;
    if (!visible || X < 0 || Y < 0 || Snap(X) >= virt.x || Snap(Y) >= virt.y)
        return Refuse(); // let go away from the worksheet
    if (FindDropTarget(root, r, wxPoint(0, 0), nullptr, nullptr, true))
        return Refuse("Event blocks may not be dropped on top of another block.", 200);
    if (tool->flags & TOOL_SINGLE)
        for (const Block* b = root->m_next; b; b = b->m_next)
            if (b->m_tool && b->IsSameTool(tool))
                return Refuse("Only a single event of this type may be added to a script.", 200);
    Block* last = root;
    while (last->m_next)
        last = last->m_next;
    return Place(DropPlace::TopLevel, last, wxPoint(Snap(X), Snap(Y)));
}

} // namespace

bool FindDropTarget(Block* root, const wxRect& rect, const wxPoint& origin, Block** hit,
                    bool* inFoot, bool dragging)
{
    if (!root)
        return false;
    const bool overlapOnly = hit == nullptr;
    // The hot point is the middle of the rectangle's top edge.
    const wxPoint hot((2 * rect.x + rect.width - 1) / 2, rect.y);
    bool overlap = false;
    for (Block* b = root->m_next; b; b = b->m_next) {
        if (!b->m_tool)
            continue;
        const wxPoint a = origin + b->m_pos;
        // Nested blocks lie on top of their parent's picture: they are searched first.
        if (b->m_childroot) {
            if (overlapOnly) {
                if (FindDropTarget(b->m_childroot, rect, a, nullptr, nullptr, dragging))
                    return true;
            } else {
                Block* nestedHit = nullptr;
                bool nestedFoot = false;
                if (FindDropTarget(b->m_childroot, rect, a, &nestedHit, &nestedFoot, dragging))
                    overlap = true;
                if (nestedHit) {
                    *hit = nestedHit;
                    if (inFoot)
                        *inFoot = nestedFoot;
                    return true;
                }
            }
        }
        const wxRect header = HeaderArea(b, a, dragging);
        if (header.Intersects(rect)) {
            if (overlapOnly)
                return true;
            if (header.Contains(hot)) {
                *hit = b;
                if (inFoot)
                    *inFoot = false;
                return true;
            }
            overlap = true;
            continue;
        }
        if (!HasFootArea(b))
            continue;
        const wxRect foot = FootArea(b, a, dragging);
        if (foot.Intersects(rect)) {
            if (overlapOnly)
                return true;
            if (foot.Contains(hot)) {
                *hit = b;
                if (inFoot)
                    *inFoot = true;
                return true;
            }
            overlap = true;
        }
    }
    return overlap;
}

DropPlace ChooseDropPlace(Block* root, const ToolInfo* tool, const wxRect& r,
                          const wxSize& virtualSize, bool visible, bool moved)
{
    if (!root || !tool)
        return Refuse(); // nothing to drop: the kind went away
    if (tool->IsEvent())
        return ChooseEventPlace(root, tool, r, virtualSize, visible, moved);

    Block* hit = nullptr;
    bool inFoot = false;
    if (visible)
        FindDropTarget(root, r, wxPoint(0, 0), &hit, &inFoot, true);
    const bool isElse = tool->IsElse();
    if (!hit) {
        const bool onSheet =
            visible && r.x >= 0 && r.x < virtualSize.x && r.y >= 0 && r.y < virtualSize.y;
        if (!onSheet)
            return Refuse();
        return Refuse(isElse ? "An \"else\" block must be attached to an \"if\" block."
                             : "This block must be attached to another block.",
                      200);
    }
    if (isElse && !(inFoot && hit->IsIfNoElse()))
        return Refuse(
            "An \"else\" block must be attached to an \"if\" block.\nThere can only be one "
            "\"else\" per \"if\".",
            300);
    if (inFoot) {
        // Below the flow block's bottom edge, where its plug hangs.
        const int y = hit->m_pos.y + PictureSize(hit).y - PictureOverhang;
        return Place(DropPlace::Next, hit, wxPoint(hit->m_pos.x, y));
    }
    if (hit->IsEvent() || hit->IsFlow())
        return Place(DropPlace::FirstChild, hit, wxPoint(ChildIndent, HeaderHeight));
    return Place(DropPlace::Next, hit, wxPoint(hit->m_pos.x, hit->m_pos.y + HeaderHeight));
}

wxPoint InsertMarkPosition(const DropPlace& place)
{
    if (!place.block || (place.kind != DropPlace::FirstChild && place.kind != DropPlace::Next))
        return wxPoint(-1, -1);
    const Block* parent = place.kind == DropPlace::FirstChild ? place.block : place.block->m_parent;
    return WorksheetPosition(parent) + place.pos - wxPoint(0, HeaderHeight);
}
