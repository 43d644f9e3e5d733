// Worksheet layout arithmetic: block sizes from their pictures' sizes, where nested blocks sit,
// pushing overlapping scripts apart, and the scripts' extents. What needs measured text or a
// window (value boxes, the scrollable size of the worksheet window) stays with the window.
#pragma once

#include <wx/gdicmn.h>

class Block;

// The block shapes that the layout, the drop places and the pictures share. A block's header is
// HeaderHeight high: the next block of a list sits that far below its top, and nested blocks start
// that far below their parent's top and ChildIndent in from its left edge. A flow block closes with
// a foot of FlowFootHeight, and an empty one keeps EmptyFlowGap open above its foot. A block's
// picture is PictureOverhang taller than the block: its plug hangs into the socket of the block
// below. A block that has no picture yet counts as DefaultBlockWidth wide.
constexpr int HeaderHeight = 26;
constexpr int ChildIndent = 8;
constexpr int FlowFootHeight = 12;
constexpr int EmptyFlowGap = 6;
constexpr int PictureOverhang = 6;
constexpr int DefaultBlockWidth = 160;

// The size of a block's picture; without one yet, that of a block with nothing nested: the default
// width and a header with its overhang.
wxSize PictureSize(const Block* block);

// Top-level positions are kept within +-MaxWorksheetCoord: far beyond any real worksheet, and well
// inside what the graphics library can address, so a damaged file cannot push drawing out of range.
constexpr int MaxWorksheetCoord = 1000000;

// Where a block lies on the worksheet: its position plus those of the blocks it is nested in.
wxPoint WorksheetPosition(const Block* block);

// The size of a block with its nested blocks: its picture's width and a header, plus each nested
// block's height; flow blocks add their foot (none for an if-else) and the gap when empty. With
// `nested`, the width is the widest nested block's and the indent more.
wxSize BlockSize(const Block* block, bool nested);

// Places the nested blocks of `block` and of its followers in the same list: each below the one
// before it, the indent in from its parent and a header below its top; a top-level block's own
// position stays. With fromRoot, the whole script that holds block is placed.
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
