// Bulleted and numbered items on the help page, read from the painted pixels: every mark shows
// whole inside the page, a quarter indent before its text, at every indent level.
#include "DocBuilder.h"
#include "GuiTest.h"
#include "wxTomelet.h"

#include <wx/frame.h>

#include <vector>

using namespace guitest;
using namespace docbuilder;

namespace
{

Para Item(uint8_t type, uint8_t indent, uint8_t param, const std::string& text)
{
    Para p;
    p.type = type;
    p.indent = indent;
    p.param = param;
    p.text = text;
    return p;
}

// Columns of a band of rows that hold ink (text or mark), as runs of columns with gaps of at
// least `gap` blank columns between them.
std::vector<std::pair<int, int>> InkRuns(const wxImage& img, int top, int bottom, int gap)
{
    std::vector<std::pair<int, int>> runs;
    int blank = gap;
    for (int x = 0; x < img.GetWidth(); ++x) {
        bool ink = false;
        for (int y = std::max(top, 0); y < bottom && y < img.GetHeight() && !ink; ++y)
            ink = img.GetRed(x, y) < 160 && img.GetGreen(x, y) < 160 && img.GetBlue(x, y) < 160;
        if (!ink) {
            ++blank;
            continue;
        }
        if (blank >= gap || runs.empty())
            runs.push_back({x, x});
        else
            runs.back().second = x;
        blank = 0;
    }
    return runs;
}

} // namespace

TEST(TomeletLists, EveryMarkShowsWholeAQuarterIndentBeforeItsText)
{
    struct Case {
        const char* what;
        Para item;
    } cases[] = {
        {"bullet without indent", Item(TPAR_BULLET, 0, 0, "alpha")},
        {"bullet one level in", Item(TPAR_BULLET, 1, 0, "beta")},
        {"bullet two levels in", Item(TPAR_BULLET, 2, 0, "gamma")},
        {"number without indent", Item(TPAR_NUMBER, 0, 7, "delta")},
        {"two-digit number without indent", Item(TPAR_NUMBER, 0, 12, "epsilon")},
        {"number one level in", Item(TPAR_NUMBER, 1, 3, "zeta")},
    };
    std::vector<Para> paras;
    for (const Case& c : cases)
        paras.push_back(c.item);
    const std::vector<unsigned char> doc = Build({{1, "Lists", paras}});

    auto* host = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(20, 20), wxSize(700, 500));
    auto* view = new wxTomelet(host, doc.data());
    const wxImage page =
        PaintToBitmap(600, 400, [&](wxDC& dc) { view->renderpage(dc); }).ConvertToImage();
    const int lh = view->lineHeight, unit = view->indentUnit, margin = view->marginX;
    ASSERT_GT(lh, 5);

    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // One line per item, each a line height tall.
        const int top = view->marginY + int(i) * lh;
        const auto runs = InkRuns(page, top, top + lh, 4);
        ASSERT_EQ(runs.size(), 2u) << "the mark and the word";
        const std::pair<int, int> mark = runs[0], word = runs[1];
        EXPECT_GE(mark.first, margin) << "the mark lies in the page, not in its left margin";
        // An indented item's text starts at its indent; without indent, the mark starts at the
        // margin and the text where the mark leaves room for it.
        if (c.item.indent > 0) {
            EXPECT_LE(std::abs(word.first - (margin + c.item.indent * unit)), 1)
                << "text at " << word.first;
        } else {
            EXPECT_LE(mark.first - margin, 2) << "mark at " << mark.first;
        }
        // The mark ends a quarter indent before the text.
        EXPECT_LE(std::abs((word.first - unit / 4) - (mark.second + 1)), 2)
            << "mark from " << mark.first << " to " << mark.second << ", text at " << word.first;
    }
    host->Destroy();
    Pump();
}
