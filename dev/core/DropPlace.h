// Where a dragged block lands when it is let go over the worksheet, or why it may not: the drop
// areas of the blocks, the search for the block a drop attaches to, and the drop rules with their
// tips. Window-free: the caller gives the image rectangle in worksheet coordinates, the
// worksheet's scrollable size and whether the pointer was over the part the window shows.
#pragma once

#include "WorksheetLayout.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

class Block;
class ToolInfo;

// The drop-target search over the list after the head node `root`, positions relative to `origin`:
// nested blocks first, then each block's header area and, for a flow block with a foot, its foot
// area. A hit is a block whose area holds the hot point of `rect` (the middle of its top edge);
// with `hit` null only whether `rect` meets any area is asked. Areas are taller while dragging.
// True when an area met `rect` (or a hit was found).
bool FindDropTarget(Block* root, const wxRect& rect, const wxPoint& origin, Block** hit,
                    bool* inFoot, bool dragging);

// Where a drop goes, or the tip that says why it is refused.
struct DropPlace {
    enum Kind {
        Refused,    // flies back; `tip` says why (empty: no tip, it was let go off the worksheet)
        TopLevel,   // an event on free space: linked in after `block`, the last top-level node
        FirstChild, // the first child of `block`, an event or flow whose header was hit
        Next,       // the next sibling of `block`, under the same parent
    };
    Kind kind = Refused;
    Block* block = nullptr;
    wxPoint pos;      // the dropped block's position, relative to its parent
    wxString tip;     // shown when the block has flown back
    int tipWidth = 0; // the tip's line width in pixels
};

// The insertion mark shown while a block is dragged over `place`: its position in worksheet
// coordinates, one header step above where the block would land; (-1, -1) when the place takes no
// mark (a refusal, or an event that goes on free space).
wxPoint InsertMarkPosition(const DropPlace& place);

// The mark's picture is painted this far below the mark's position: over the top edge of the place
// where the block would land.
constexpr int InsertMarkPaintOffset = HeaderHeight - 2;

// Chooses the place of a block of kind `tool` whose image covers `rect` (unscrolled worksheet
// coordinates) over the worksheet whose top-level list follows `root`. `virtualSize` is the
// worksheet's scrollable size; `visible` whether the pointer was over the part the window shows;
// `moved` whether the block is moved or copied on the worksheet rather than taken from a palette.
// Changes nothing.
DropPlace ChooseDropPlace(Block* root, const ToolInfo* tool, const wxRect& rect,
                          const wxSize& virtualSize, bool visible, bool moved);
