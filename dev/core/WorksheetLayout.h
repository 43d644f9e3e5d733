// Worksheet layout arithmetic: block sizes from their pictures' sizes, where nested blocks sit,
// pushing overlapping scripts apart, and the scripts' extents. What needs measured text or a
// window (value boxes, the scrollable size of the worksheet window) stays with the window.
#pragma once

#include <wx/gdicmn.h>

class Block;

// Top-level positions are kept within +-MaxWorksheetCoord: far beyond any real worksheet, and well
// inside what the graphics library can address, so a damaged file cannot push drawing out of range.
constexpr int MaxWorksheetCoord = 1000000;

// Where a block lies on the worksheet: its position plus those of the blocks it is nested in.
wxPoint WorksheetPosition(const Block* block);

// The size of a block with its nested blocks: its picture's width (160 without one) and a header
// of 26, plus each nested block's height; flow blocks add their foot (12, none for an if-else)
// and 6 when empty. With `nested`, the width is the widest nested block's and 8 more.
wxSize BlockSize(const Block* block, bool nested);

// Places the nested blocks of `block` and of its followers in the same list: each below the one
// before it, 8 in from its parent and 26 below its header; a top-level block's own position
// stays. With fromRoot, the whole script that holds block is placed.
void PlaceNestedBlocks(Block* block, bool fromRoot);

// Pushes overlapping scripts apart: a script whose rectangle (grown by 8 on every side) overlaps
// another's goes below it or to its right, 15 beyond, by where their centres lie; repeated until
// nothing moves (bounded).
void SpreadScripts(Block* head);

// The extents of the scripts behind head.
struct ScriptExtents {
    bool any = false;
    long long minX = 0, minY = 0, maxRight = 0, maxBottom = 0;
};
ScriptExtents MeasureScripts(const Block* head);

// Moves every script right and down as far as needed for all to lie at least 16 from the left and
// 8 from the top edge; true when anything moved.
bool ShiftScriptsIntoView(Block* head, const ScriptExtents& extents);

// The worksheet's scrollable size for these extents: room beyond the scripts, at least as far as
// the part in view reaches (the window's client size while it shows the origin), so that a change
// never moves the view; at most four times the bounds of positions.
wxSize WorksheetVirtualSize(const ScriptExtents& extents, const wxSize& inView);
