/*
 * Computes worksheet geometry for blocks kept in linked lists. Each block has a parent, a next
 * sibling and a child list that begins after its m_childroot head. BlockSize measures a block
 * recursively from picture sizes and child heights, and PlaceNestedBlocks stacks nested blocks by
 * those heights. SpreadScripts, MeasureScripts and ShiftScriptsIntoView work only on the top-level
 * list behind head, and MeasureScripts' result goes stale once a shift moves anything. Blocks
 * without a tool are skipped everywhere.
 */
#include "WorksheetLayout.h"

#include "Blocks.h"

#include <wx/bitmap.h>
#include <wx/debug.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxPoint WorksheetPosition(const Block* block)
{
    wxPoint pos;
    // Positions are relative to the parent, so summing up the chain gives the absolute place: a
    // child at (8,26) inside a top-level block at (100,40) lies at (108,66).
    for (; block; block = block->m_parent)
        pos += block->m_pos;
    return pos;
}

wxSize PictureSize(const Block* block)
{
    if (block && block->m_bitmap)
        return block->m_bitmap->GetSize();
    // Without a picture the result is 160 by 32 (a 26-high header plus the 6 overhang).
    return wxSize(DefaultBlockWidth, HeaderHeight + PictureOverhang);
}

wxSize BlockSize(const Block* block, bool nested)
{
    wxCHECK_MSG(block && block->m_tool, wxSize(), "block && block->m_tool");
    int width = PictureSize(block).x;
    int height = HeaderHeight;
    bool children = false;
    if (block->m_childroot)
        for (const Block* child = block->m_childroot->m_next; child; child = child->m_next) {
            if (!child->m_tool)
                continue;
            children = true;
            const wxSize c = BlockSize(child, nested);
            height += c.y;
            if (nested)
                width = std::max(width, c.x);
        }
    // The indent is added once, after the widest child has been found.
    if (nested && children)
        width += ChildIndent;
    // A flow block that is not an if-else, with two plain 26-high children, is 26 + 52 + 12 = 90
    // high; an empty one is 26 + 12 + 6 = 44.
    if (block->m_tool->IsFlow()) {
        if (!block->IsIfElse())
            height += FlowFootHeight;
        if (!children)
            height += EmptyFlowGap;
    }
    return wxSize(width, height);
}

namespace
{

void PlaceChildren(Block* block)
{
    // The first child has a parent, so the call takes the stacking branch, which in turn recurses
    // into each child's own children.
    if (block->m_childroot && block->m_childroot->m_next)
        PlaceNestedBlocks(block->m_childroot->m_next, false);
}

// A top-level block's rectangle grown by 8 on every side, in 64 bits: positions and outlines of
// a damaged file may be anywhere.
struct Grown {
    long long x, y, w, h;
    bool Intersects(const Grown& o) const
    {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

Grown GrownRect(const Block* b, const wxSize& outline)
{
    return Grown{(long long)b->m_pos.x - 8, (long long)b->m_pos.y - 8, (long long)outline.x + 16,
                 (long long)outline.y + 16};
}

int ClampCoord(long long v)
{
    return (int)std::clamp<long long>(v, -MaxWorksheetCoord, MaxWorksheetCoord);
}

} // namespace

void PlaceNestedBlocks(Block* block, bool fromRoot)
{
    wxCHECK_RET(block != nullptr, "block != nullptr");
    if (fromRoot) {
        Block* top = block;
        while (top->m_parent)
            top = top->m_parent;
        PlaceChildren(top);
        return;
    }
    // A top-level block keeps its own position; only what is nested in it is placed.
    if (!block->m_parent) {
        PlaceChildren(block);
        return;
    }
    // The first block sits one header below its parent's top, and each later one moves down by the
    // previous block's height: 26, then 52 after a plain 26-high block.
    int y = HeaderHeight;
    for (Block* b = block; b; b = b->m_next) {
        if (!b->m_tool)
            continue;
        PlaceChildren(b);
        b->m_pos = wxPoint(ChildIndent, y);
        // Only the height matters here, so the narrower non-nested measure is enough.
        y += BlockSize(b, false).y;
    }
}

void SpreadScripts(Block* head)
{
    wxCHECK_RET(head != nullptr, "head != nullptr");
    std::vector<Block*> tops;
    std::vector<wxSize> outlines;
    for (Block* b = head->m_next; b; b = b->m_next)
        if (b->m_tool) {
            tops.push_back(b);
            // Outlines are taken once, because moving a block does not change its size.
            outlines.push_back(b->GetOutline());
        }
    const size_t n = tops.size();
    // Every counted move pushes a block further right or down within the bounded worksheet, so
    // the passes end; the caps only bound the time a hostile heap of blocks may take.
    const long long maxTests = 1000000000LL;
    long long tests = 0;
    bool moved = true;
    for (int pass = 0; moved && pass < 1000 && tests < maxTests; ++pass) {
        moved = false;
        for (size_t a = 0; a < n; ++a) {
            const Grown ra = GrownRect(tops[a], outlines[a]);
            // This is the centre rounded toward zero: for x = -8 and w = 176 it gives (-16 + 175)
            // / 2 = 79.
            const long long cxA = (2 * ra.x + ra.w - 1) / 2;
            const long long cyA = (2 * ra.y + ra.h - 1) / 2;
            // This counts every comparison made for A toward the overall cap.
            tests += (long long)n;
            for (size_t b = 0; b < n; ++b) {
                if (b == a)
                    continue;
                const Grown rb = GrownRect(tops[b], outlines[b]);
                if (!ra.Intersects(rb))
                    continue;
                const long long cxB = (2 * rb.x + rb.w - 1) / 2;
                const long long cyB = (2 * rb.y + rb.h - 1) / 2;
                // Only B moves, and only when A lies above it or to its right. The other sectors
                // are handled when the two blocks swap roles in the outer loop.
                const double angle = std::atan2((double)(cyA - cyB), (double)(cxA - cxB));
                wxPoint& pos = tops[b]->m_pos;
                if (-3 * M_PI / 4 <= angle && angle < -M_PI / 4) {
                    // A lies above B: B goes below A.
                    const int y = ClampCoord(ra.y + ra.h + 15);
                    // Only a real change sets moved, so a block already clamped at the bound does
                    // not keep the passes going.
                    if (y != pos.y) {
                        pos.y = y;
                        moved = true;
                    }
                } else if (-M_PI / 4 <= angle && angle < M_PI / 4) {
                    // A lies right of B: B goes to the right of A.
                    const int x = ClampCoord(ra.x + ra.w + 15);
                    if (x != pos.x) {
                        pos.x = x;
                        moved = true;
                    }
                }
            }
        }
    }
}

ScriptExtents MeasureScripts(const Block* head)
{
    ScriptExtents e;
    for (const Block* b = head ? head->m_next : nullptr; b; b = b->m_next) {
        if (!b->m_tool)
            continue;
        const wxSize o = b->GetOutline();
        // Widened to 64 bits so that adding the outline cannot overflow.
        const long long x = b->m_pos.x, y = b->m_pos.y;
        if (!e.any) {
            e.any = true;
            e.minX = x;
            e.minY = y;
            e.maxRight = x + o.x;
            e.maxBottom = y + o.y;
        } else {
            e.minX = std::min(e.minX, x);
            e.minY = std::min(e.minY, y);
            e.maxRight = std::max(e.maxRight, x + o.x);
            e.maxBottom = std::max(e.maxBottom, y + o.y);
        }
    }
    return e;
}

bool ShiftScriptsIntoView(Block* head, const ScriptExtents& e)
{
    if (!head || !e.any)
        return false;
    // With minX = 4, dx is -12 and every block moves 12 right, so the leftmost block lands at 16.
    // With minX = 20, nothing moves.
    const long long dx = std::min(0LL, e.minX - 16);
    const long long dy = std::min(0LL, e.minY - 8);
    if (dx == 0 && dy == 0)
        return false;
    for (Block* b = head->m_next; b; b = b->m_next)
        if (b->m_tool)
            b->m_pos = wxPoint(ClampCoord(b->m_pos.x - dx), ClampCoord(b->m_pos.y - dy));
    return true;
}

wxSize WorksheetVirtualSize(const ScriptExtents& e, const wxSize& inView)
{
    const long long maxRight = e.any ? e.maxRight : 0;
    const long long maxBottom = e.any ? e.maxBottom : 0;
    // With maxRight = 1000 the width is 1159 when the view is 800 wide, and 2000 when the view is
    // 2000 wide. It never exceeds 4,000,000 unless the view itself is wider.
    const long long limit = 4LL * MaxWorksheetCoord;
    const int w =
        (int)std::clamp<long long>(maxRight + 159, inView.x, std::max<long long>(limit, inView.x));
    const int h =
        (int)std::clamp<long long>(maxBottom + 41, inView.y, std::max<long long>(limit, inView.y));
    return wxSize(w, h);
}
