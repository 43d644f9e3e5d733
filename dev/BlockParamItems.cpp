/*
 * Lays out a block's parameter items left to right, starting at the kind's width. Each item gets
 * an optional caption and a value box, measured through the picture cache's text widths. A value
 * box is never narrower than the empty-value placeholder. ParamItemsWidth then returns how far the
 * row reaches past the kind's width.
 */
#include "BlockParamItems.h"

#include "BlockPictures.h"
#include "Blocks.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

const wxString& EmptyValuePlaceholder()
{
    // mbstowcs converts under the current locale; if it fails (size_t)-1, the placeholder is an
    // empty string.
    static const wxString placeholder = [] {
        const char bytes[] = "\x85";
        wchar_t wide[4] = {};
        const size_t n = mbstowcs(wide, bytes, 3);
        return n == (size_t)-1 ? wxString() : wxString(wide, n);
    }();
    return placeholder;
}

std::vector<ParamItem> ParamItems(BlockPictureCache& cache, const wxFont& font, const Block* block)
{
    std::vector<ParamItem> items;
    if (!block || !block->m_tool)
        return items;
    const ToolInfo* tool = block->m_tool;
    // The three per-parameter arrays are read only up to the shortest one, so a kind whose arrays
    // differ in length is not indexed past its end.
    const size_t n =
        std::min({tool->plabel.GetCount(), tool->pkey.GetCount(), tool->pmask.GetCount()});
    const wxString& P = EmptyValuePlaceholder();
    const double wP = cache.TextWidth(font, P);
    int x = tool->width;
    for (size_t i = 0; i < n; ++i) {
        const wxString& key = tool->pkey[i];
        // Skipped keys leave a gap in item.index, which stays the parameter's own index rather
        // than the item's position.
        if (!key.empty() && key[0] == '*')
            continue;
        ParamItem item;
        item.index = (int)i;
        item.hasCaption = !key.empty() && key[0] != '!';
        item.caption = std::addressof(key);
        item.captionX = x;
        if (item.hasCaption) {
            x += RoundWidth(cache.TextWidth(font, key)) + 4;
        }
        const wxString value = block->GetParameter((unsigned)i);
        item.text = value.empty() ? P : tool->ValueAlias((int)i, value, nullptr);
        const double tw = cache.TextWidth(font, item.text);
        // Worked example: with wP = 10 and tw = 6, t is 10 and offset is 2, which centres the
        // short text in a box as wide as the placeholder's.
        item.t = std::max(tw, wP);
        item.offset = tw < wP ? (int)((wP - tw) / 2) : 0;
        item.boxX = x;
        x += RoundWidth(item.t) + 16;
        items.push_back(item);
    }
    return items;
}

int ParamItemsWidth(const std::vector<ParamItem>& items, int kindWidth)
{
    if (items.empty())
        return 0;
    const ParamItem& last = items.back();
    // This equals the x the layout loop ends at, minus kindWidth. Example: kindWidth 50, last boxX
    // 120, t 9.6 gives 120 + 10 + 16 - 50 = 96.
    return last.boxX + RoundWidth(last.t) + 16 - kindWidth;
}
