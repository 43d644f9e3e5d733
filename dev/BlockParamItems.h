// The parameter items of a block picture (caption and value box per parameter), laid out from
// the kind's caption width on; shared by painting the items and hitting a value box.
#pragma once

#include <wx/string.h>

#include <vector>

class Block;
class BlockPictureCache;
class wxFont;

struct ParamItem {
    int index;               // parameter index
    bool hasCaption;         // keys that are empty or start with "!" show a box alone
    const wxString* caption; // the key, owned by the kind
    int captionX;
    wxString text; // what the box shows
    double t;      // text width, at least the placeholder's
    int offset;    // centring of a text narrower than the placeholder
    int boxX;      // left edge of the box; the box is t + 8 wide, at y 4, 17 high
};

// Half-up rounding of a non-negative width to whole pixels.
inline int RoundWidth(double w)
{
    return (int)(w + 0.5);
}

// The text that stands in for an empty value: the one byte 0x85 in the current locale's
// multibyte encoding (nothing under UTF-8).
const wxString& EmptyValuePlaceholder();

// The items of a block in parameter order, their texts measured in `font`; parameters whose key
// starts with "*" have none.
std::vector<ParamItem> ParamItems(BlockPictureCache& cache, const wxFont& font, const Block* block);

// Sum of the advances of all items.
int ParamItemsWidth(const std::vector<ParamItem>& items, int kindWidth);
