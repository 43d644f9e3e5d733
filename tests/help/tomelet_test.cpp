// The help page view in a real window: layout positions and painted pixels (expected positions
// measured with the same fonts), bands and tables, pictures with alpha, link areas, search hits
// and their highlights, context masks, and layouts that must always end.
#include "DocBuilder.h"
#include "GuiTest.h"
#include "wxTomelet.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstring>

using namespace guitest;
using namespace docbuilder;

extern const unsigned char help_fixture[];
extern const unsigned int help_fixture_size;

namespace
{

Para Heading(const std::string& text, uint8_t level = 0)
{
    Para p;
    p.type = TPAR_HEADING;
    p.param = level;
    p.text = text;
    return p;
}

Para Text(const std::string& text, std::vector<Code> codes = {}, uint8_t type = TPAR_TEXT,
          uint8_t param = 0)
{
    Para p;
    p.type = type;
    p.param = param;
    p.text = text;
    p.codes = std::move(codes);
    return p;
}

// A frame whose only child is the view, as the help window holds it.
struct ViewHost {
    explicit ViewHost(const unsigned char* document, wxSize size = wxSize(700, 500))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(20, 20), size);
        view = new wxTomelet(frame, document);
    }
    ~ViewHost() { EXPECT_TRUE(DestroyAndWait(frame)); }
    // Lays the shown topic out and paints it into a bitmap of the given size.
    wxBitmap Paint(int width, int height = 600)
    {
        return PaintToBitmap(width, height, [&](wxDC& dc) { view->renderpage(dc); });
    }
    int Width(const wxFont* font, const wxString& text)
    {
        wxBitmap b(10, 10, 24);
        wxMemoryDC dc(b);
        dc.SetFont(*font);
        return dc.GetTextExtent(text).x;
    }
    int Height(const wxFont* font, const wxString& text)
    {
        wxBitmap b(10, 10, 24);
        wxMemoryDC dc(b);
        dc.SetFont(*font);
        return dc.GetTextExtent(text).y;
    }
    wxFrame* frame;
    wxTomelet* view;
};

bool Near(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// Pixels of the rectangle whose colour is near `colour`.
int CountNear(const wxBitmap& bmp, const wxRect& r, const wxColour& colour, int tolerance)
{
    const wxImage img = bmp.ConvertToImage();
    int n = 0;
    for (int y = r.y; y < r.GetBottom() + 1; ++y)
        for (int x = r.x; x < r.GetRight() + 1; ++x)
            if (x >= 0 && y >= 0 && x < img.GetWidth() && y < img.GetHeight() &&
                Near(wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)), colour,
                     tolerance))
                ++n;
    return n;
}

std::vector<unsigned char> LinkDoc()
{
    // "alpha beta gamma delta" with "gamma" linking to topic 2.
    return Build({{1,
                   "Title",
                   {Heading("Title"),
                    Text("alpha beta gamma delta", {{TFMT_LINK, 2, 11}, {TFMT_LINK, 0xFFFF, 16}})}},
                  {2, "Second", {Heading("Second")}}});
}

} // namespace

TEST(TomeletLayout, HeadingTextAndLinkPositions)
{
    const auto doc = LinkDoc();
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    const wxBitmap page = host.Paint(800, 300);

    const int lh = v->lineHeight;
    ASSERT_GT(lh, 5);
    EXPECT_EQ(2 * lh, v->indentUnit);
    ASSERT_NE(nullptr, v->fontHeading0);
    ASSERT_NE(nullptr, v->fontBold);
    const int headingH = host.Height(v->fontHeading0, "Title");
    // The first heading has no space above it and a quarter line below.
    const int y1 = v->marginY + headingH + lh / 4;
    const int lineH =
        std::max(host.Height(v->fontStd, "alpha beta "), host.Height(v->fontBold, "gamma"));
    const int x1 = v->marginX + host.Width(v->fontStd, "alpha beta ");
    const int x2 = x1 + host.Width(v->fontBold, "gamma");

    const struct {
        int x, y, topic;
    } probes[] = {
        {x1, y1, 2},
        {x2, y1 + lineH, 2},
        {(x1 + x2) / 2, y1 + 2, 2},
        {x1 - 1, y1, TL_NOLINK},
        {x2 + 1, y1, TL_NOLINK},
        {x1, y1 - 1, TL_NOLINK},
        {x1, y1 + lineH + 1, TL_NOLINK},
    };
    for (const auto& p : probes)
        EXPECT_EQ(p.topic, tl_link_get(&v->linkAreas, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(y1 + lineH + lh, v->pageHeight);

    // The heading is painted in its rows, the link word in the link colour, nothing below.
    EXPECT_GT(CountNear(page, wxRect(v->marginX, v->marginY, 200, headingH), *wxBLACK, 60), 20);
    EXPECT_GT(CountNear(page, wxRect(x1, y1, x2 - x1, lineH), v->linkColor, 40), 10);
    EXPECT_EQ(0, CountNear(page, wxRect(x1, y1, x2 - x1, lineH), *wxBLACK, 60));
    EXPECT_GT(CountNear(page, wxRect(v->marginX, y1, x1 - v->marginX, lineH), *wxBLACK, 60), 10);
    EXPECT_EQ(0, CountNear(page, wxRect(0, y1 + lineH + 1, 800, 100), *wxBLACK, 100));
    EXPECT_EQ(v->backgroundColor, PixelAt(page, 790, 290));
}

TEST(TomeletLayout, WrapsAtBlanksAndAreasFollowEveryLayout)
{
    const auto doc = LinkDoc();
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    host.Paint(800);
    const int lh = v->lineHeight;
    const int y1 = v->marginY + host.Height(v->fontHeading0, "Title") + lh / 4;
    const int lineH = host.Height(v->fontStd, "alpha");

    // Room for "alpha beta" but not for "alpha beta gamma": the link starts the second line,
    // without the blank before it.
    const int W = host.Width(v->fontStd, "alpha beta ") + 4;
    const wxBitmap page = host.Paint(W + 2 * v->marginX);
    EXPECT_EQ(2, tl_link_get(&v->linkAreas, v->marginX, y1 + lineH + 1));
    EXPECT_EQ(TL_NOLINK, tl_link_get(&v->linkAreas, v->marginX - 1, y1 + lineH + 1));
    // The wide layout's area on the first line is gone with the new layout.
    EXPECT_EQ(
        TL_NOLINK,
        tl_link_get(&v->linkAreas, v->marginX + host.Width(v->fontStd, "alpha beta ") + 2, y1 + 2));

    // A search hit on a wrapped line records that line's page y and is highlighted from its
    // line start.
    EXPECT_EQ(1, v->SearchText("gamma", true, false));
    const wxBitmap hit = host.Paint(W + 2 * v->marginX);
    ASSERT_NE(nullptr, v->searchResults);
    const int dy = v->searchResults->y;
    EXPECT_GT(dy, y1 + lineH - 1);
    EXPECT_EQ(v->highlightColor.GetAsString(), PixelAt(hit, v->marginX, dy).GetAsString());
    EXPECT_EQ(v->backgroundColor.GetAsString(), PixelAt(hit, v->marginX - 1, dy).GetAsString());
}

TEST(TomeletLayout, BoxesAndTablesPaintTheirBands)
{
    const auto doc = Build({{1,
                             "Bands",
                             {Heading("Bands"), Text("boxed", {}, TPAR_TEXT, 4),
                              Text("Name Value", {{TFMT_CELL, 0, 4}}, TPAR_TABLE, 1),
                              Text("a 1", {{TFMT_CELL, 0, 1}}, TPAR_TABLE, 0),
                              Text("longer 2", {{TFMT_CELL, 0, 6}}, TPAR_TABLE, 0)}}});
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    const wxBitmap page = host.Paint(600);
    const int lh = v->lineHeight;
    const int W = 600 - 2 * v->marginX;
    int y = v->marginY + host.Height(v->fontHeading0, "Bands") + lh / 4;
    const int boxH = host.Height(v->fontStd, "boxed");
    // Box style 4: accent square at the left, band across the page width.
    EXPECT_EQ(wxColour(245, 163, 174), PixelAt(page, v->marginX + 1, y + 1));
    EXPECT_EQ(wxColour(253, 231, 233), PixelAt(page, v->marginX + W - 2, y + 1));
    y += boxH;
    // Header row in the header colour, body rows alternating.
    const wxColour rows[] = {wxColour(124, 177, 212), wxColour(215, 234, 248),
                             wxColour(232, 248, 255)};
    const int rowH[] = {host.Height(v->fontBold, "Name"), host.Height(v->fontStd, "a"),
                        host.Height(v->fontStd, "longer")};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows[r], PixelAt(page, v->marginX + W - 2, y + 1)) << "row " << r;
        y += rowH[r];
    }
    EXPECT_EQ(v->backgroundColor, PixelAt(page, v->marginX + W - 2, y + 2));
    // The second column starts 2 line heights after the widest first cell, one line from the start.
    const int widest = std::max({host.Width(v->fontBold, "Name"), host.Width(v->fontStd, "a"),
                                 host.Width(v->fontStd, "longer")});
    EXPECT_EQ(widest + 3 * lh, v->columns[0]);
}

TEST(TomeletLayout, HalfTransparentPicturesBlendWithoutDarkEdges)
{
    // The fixture's picture with alpha, alone in a paragraph and flush right.
    const TL_HEADER* hdr = tl_file_header(help_fixture);
    ASSERT_NE(nullptr, hdr);
    ASSERT_EQ(2, int(hdr->picture_count));
    const uint32_t pictureOffset = hdr->picture_offset;
    const unsigned char* entry = help_fixture + pictureOffset;
    uint32_t size0 = 0, size1 = 0;
    memcpy(&size0, entry, 4);
    entry += size0;
    memcpy(&size1, entry, 4);
    const std::vector<unsigned char> qoi(entry + 5, entry + size1);
    const auto doc =
        Build({{1, "Pic", {Heading("Pic"), Text("", {{TFMT_PICTURE, 0, 0}})}}}, {}, {{1, qoi}});
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    const wxBitmap page = host.Paint(400);

    int w = 0, h = 0, align = 0, channels = 0;
    TL_PICTURE* cache = nullptr;
    const unsigned char* px = tl_picture_get(doc.data(), &cache, 0, &w, &h, &align, &channels);
    ASSERT_NE(nullptr, px);
    ASSERT_EQ(4, channels);
    const int x0 = v->marginX + (400 - 2 * v->marginX) - w; // flush with the right margin
    const int y0 = v->marginY + host.Height(v->fontHeading0, "Pic") + v->lineHeight / 4;
    int partial = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + 4 * (y * w + x);
            const int a = p[3];
            if (a > 0 && a < 255)
                ++partial;
            const wxColour bg = v->backgroundColor;
            const wxColour want((p[0] * a + bg.Red() * (255 - a)) / 255,
                                (p[1] * a + bg.Green() * (255 - a)) / 255,
                                (p[2] * a + bg.Blue() * (255 - a)) / 255);
            const wxColour got = PixelAt(page, x0 + x, y0 + y);
            EXPECT_TRUE(Near(want, got, 3)) << x << "," << y << " alpha " << a << ": want "
                                            << want.GetAsString() << " got " << got.GetAsString();
        }
    EXPECT_GT(partial, 0) << "the fixture picture should have half-transparent pixels";
    tl_picture_clearall(&cache);
}

TEST(TomeletLayout, EveryTopicAtEveryWidthEnds)
{
    // Damaged and hostile paragraphs: unknown codes, codes past the text, cells and soft hyphens
    // at widths too narrow for one character, a record whose size is 0.
    Para unknown = Text("x y", {{99, 0, 1}, {TFMT_STYLE, 2, 7}});
    Para cells = Text("a b c", {{TFMT_CELL, 0, 1}, {TFMT_CELL, 0, 3}}, TPAR_TABLE, 0);
    Para shy = Text("abcdef ghi", {{TFMT_SOFTHYPHEN, 0, 2}, {TFMT_SOFTHYPHEN, 0, 4}});
    Para nb = Text("a b-c", {{TFMT_NOBREAK, 0, 1}, {TFMT_NOBREAK, 0, 3}, {TFMT_LINK, 1, 3}});
    Para breaks = Text("ab", {{TFMT_LINEBREAK, 0, 0}, {TFMT_LINEBREAK, 0, 0}, {TFMT_CELL, 0, 1}});
    Para raw = Text("raw", {{TFMT_STYLE, 1, 9}});
    raw.raw = true; // no end code at all
    Para vars = Text("", {{TFMT_VARIABLE, 0, 0}, {TFMT_VARIABLE, 7, 0}, {TFMT_PICTURE, 5, 0}});
    auto doc =
        Build({{1, "Hostile", {Heading("Hostile"), unknown, cells, shy, nb, breaks, raw, vars}},
               {2, "Empty", {}}},
              {{"v", "value"}});
    ViewHost host(doc.data());
    for (int width : {1, 2, 5, 9, 17, 20, 40, 60, 300}) {
        host.Paint(width, 100);
        EXPECT_GT(host.view->pageHeight, 0) << width;
    }
    ViewHost fixture(help_fixture);
    for (int id : {1, 2, 3, -1}) {
        ASSERT_TRUE(fixture.view->SetTopic(unsigned(id), -1));
        for (int width : {1, 3, 16, 40, 120, 700}) {
            fixture.Paint(width, 200);
            EXPECT_GT(fixture.view->pageHeight, fixture.view->lineHeight) << id << " " << width;
        }
    }
    fixture.view->SetFontSize(30);
    fixture.Paint(5, 100);
    host.view->topicIndex = 7; // no such topic: background only
    int result = -1;
    const wxBitmap empty =
        PaintToBitmap(50, 50, [&](wxDC& dc) { result = host.view->renderpage(dc); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(host.view->backgroundColor, PixelAt(empty, 25, 25));
}

TEST(TomeletLayout, ZeroSizedRecordStopsTheTopic)
{
    auto doc = Build({{1, "Z", {Heading("Z"), Text("after")}}});
    // Damage the second record's size field.
    const TL_TOPIC* t = tl_topic_by_index(doc.data(), 0);
    const TL_LINE_RECORD* r = tl_para_next(tl_topic_first(doc.data(), t));
    const size_t at = reinterpret_cast<const unsigned char*>(r) - doc.data();
    doc[at] = 0;
    doc[at + 1] = 0;
    ViewHost host(doc.data());
    host.Paint(300, 100);
    EXPECT_EQ(1, host.view->GetTopic());
    EXPECT_EQ(0, host.view->SearchText("after", true, false));
}

TEST(TomeletLayout, LargerFontsGrowLineHeightAndAreas)
{
    const auto doc = LinkDoc();
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    host.Paint(800);
    const int lh10 = v->lineHeight;
    const TL_LINK before = *v->linkAreas;
    v->SetFontSize(14);
    EXPECT_EQ(nullptr, v->linkAreas);
    EXPECT_GT(v->lineHeight, lh10);
    EXPECT_EQ(2 * v->lineHeight, v->indentUnit);
    host.Paint(800);
    ASSERT_NE(nullptr, v->linkAreas);
    EXPECT_GT(v->linkAreas->x1, before.x1);
    EXPECT_GT(v->linkAreas->x2 - v->linkAreas->x1, before.x2 - before.x1);
    EXPECT_EQ(nullptr, v->linkAreas->next);
}

TEST(TomeletSearch, HitsHighlightsAndContext)
{
    ViewHost host(help_fixture);
    wxTomelet* v = host.view;
    // "word" twice in one paragraph of topic 3, with increasing positions.
    EXPECT_EQ(2, v->SearchText("word", true, false));
    ASSERT_NE(nullptr, v->searchResults);
    ASSERT_NE(nullptr, v->searchResults->next);
    EXPECT_EQ(3, v->searchResults->topic);
    EXPECT_EQ(v->searchResults->paragraph, v->searchResults->next->paragraph);
    EXPECT_LT(v->searchResults->pos, v->searchResults->next->pos);

    ASSERT_TRUE(v->SetTopic(3, -1));
    const wxBitmap page = host.Paint(700);
    const TL_SEARCHRESULT* first = v->searchResults;
    EXPECT_GT(first->y, 0);
    EXPECT_EQ(first->y, first->next->y); // one line
    EXPECT_GT(CountNear(page, wxRect(0, first->y, 700, 3), v->highlightColor, 0), 20);

    // Context: under mask 0 the include-1 paragraph is hidden and the exclude-1 one shown.
    EXPECT_EQ(1, v->SearchText("with context one", true, false));
    const int hiddenUnderOne = v->searchResults->paragraph;
    v->SetContextMask(1);
    EXPECT_EQ(1, v->SearchText("with context one", true, false));
    EXPECT_NE(hiddenUnderOne, v->searchResults->paragraph);
    v->SetContext(3);
    v->ClearContext(3);
    EXPECT_EQ(1ul, v->GetContextMask());
    v->SetContextMask(0);

    // Accents: found only when accents are ignored.
    EXPECT_EQ(0, v->SearchText("ete a paris", true, false));
    EXPECT_EQ(1, v->SearchText("ete a paris", true, true));
    EXPECT_EQ(0, v->SearchText("", true, true));
    EXPECT_EQ(nullptr, v->searchResults);

    // The contents topic shows no hits of other topics.
    EXPECT_GT(v->SearchText("bullet", true, false), 0);
    EXPECT_FALSE(v->HasSearchMatches(unsigned(-1)));
    EXPECT_TRUE(v->HasSearchMatches(2));
    ASSERT_TRUE(v->SetTopic(unsigned(-1), -1));
    const wxBitmap contents = host.Paint(700);
    EXPECT_EQ(0, CountNear(contents, wxRect(0, 0, 700, 600), v->highlightColor, 0));
    for (const TL_SEARCHRESULT* r = v->searchResults; r; r = r->next)
        EXPECT_EQ(0, r->y);
}

TEST(TomeletTopics, TopicTableWalk)
{
    ViewHost host(help_fixture);
    wxTomelet* v = host.view;
    EXPECT_EQ(4, v->GetTopicCount());
    EXPECT_EQ(1, v->GetTopic());
    EXPECT_EQ(1, v->FirstTopic());
    EXPECT_EQ(2, v->NextTopic(1));
    EXPECT_EQ(-1, v->NextTopic(3));
    EXPECT_EQ(-1, v->NextTopic(unsigned(-1)));
    EXPECT_EQ(-1, v->NextTopic(77));
    EXPECT_FALSE(v->SetTopic(77, -1));
    EXPECT_EQ(1, v->GetTopic());
    EXPECT_TRUE(v->SetTopic(unsigned(-1), -1));
    EXPECT_EQ("Contents", host.frame->GetTitle());
    EXPECT_EQ(-1, v->GetTopic());
    EXPECT_EQ("Tessel Designer", v->GetVariable("product"));
    EXPECT_EQ("Tessel Designer", v->GetVariable(0));
    EXPECT_TRUE(v->SetVariable("product", wxString::FromUTF8("Été")));
    EXPECT_EQ(wxString::FromUTF8("Été"), v->GetVariable("product"));
    EXPECT_EQ("", v->GetVariable("none"));
    EXPECT_STREQ("Bc", stristr("aBc", "bC"));
    EXPECT_EQ(nullptr, stristr("abc", "x"));
}

TEST(TomeletLayout, ParagraphsEndingInALinkOrStyleDoNotOverlap)
{
    const auto doc =
        Build({{1,
                "Links",
                {Heading("Links"), Text("one", {{TFMT_LINK, 2, 0}, {TFMT_LINK, 0xFFFF, 3}}),
                 Text("two", {{TFMT_LINK, 2, 0}, {TFMT_LINK, 0xFFFF, 3}}),
                 Text("three", {{TFMT_STYLE, 2, 0}, {TFMT_STYLE, 0, 5}})}},
               {2, "Second", {Heading("Second")}}});
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    host.Paint(500);
    const int lh = v->lineHeight;
    const int top = v->marginY + host.Height(v->fontHeading0, "Links") + lh / 4;
    const int h1 = host.Height(v->fontBold, "one");
    const int h2 = host.Height(v->fontBold, "two");
    const int h3 = host.Height(v->fontBold, "three");
    ASSERT_NE(nullptr, v->linkAreas);
    ASSERT_NE(nullptr, v->linkAreas->next);
    EXPECT_EQ(top, v->linkAreas->y1);
    EXPECT_EQ(top + h1, v->linkAreas->y2);
    EXPECT_EQ(top + h1, v->linkAreas->next->y1);
    EXPECT_EQ(top + h1 + h2 + h3 + lh, v->pageHeight);

    // The same holds for the contents page of the fixture: each link on a line of its own.
    ViewHost fixture(help_fixture);
    ASSERT_TRUE(fixture.view->SetTopic(unsigned(-1), -1));
    fixture.Paint(500);
    int lastBottom = -1, areas = 0;
    for (const TL_LINK* a = fixture.view->linkAreas; a; a = a->next, ++areas) {
        EXPECT_GE(a->y1, lastBottom);
        lastBottom = a->y2;
    }
    EXPECT_EQ(3, areas);
}

TEST(TomeletLayout, ALineBrokenAfterAStyleChangeDoesNotStartWithTheBlank)
{
    // "wax /" with the slash in the fixed-pitch font, then " word": in a view just wide enough
    // for the first line, "word" goes to the next line and must start where "wax" starts.
    const std::string text = "wax / word";
    const auto doc = Build({{1, "T", {Text(text, {{TFMT_STYLE, 3, 4}, {TFMT_STYLE, 0, 5}})}}});
    ViewHost host(doc.data());
    wxTomelet* v = host.view;
    const int first = host.Width(v->fontStd, "wax ") + host.Width(v->fontFixed, "/");
    const int height = std::max(host.Height(v->fontStd, "wax "), host.Height(v->fontFixed, "/"));
    ASSERT_GT(host.Width(v->fontStd, " word"), 2);
    host.frame->SetClientSize(wxSize(2 * v->marginX + first + 2, 200));
    host.frame->Show();
    ASSERT_TRUE(WaitFor([&] { return host.frame->IsShownOnScreen() && v->pageHeight > 0; }));
    const int second = host.Height(v->fontStd, "word");
    ASSERT_EQ(v->pageHeight, v->marginY + height + second + v->lineHeight) << "two lines";
    ASSERT_TRUE(AwaitPainted(v));

    // The leftmost inked column of each line, in the real window.
    const wxImage shot = GrabWindow(v).ConvertToImage();
    auto leftmost = [&](int top, int rows) {
        for (int x = 0; x < shot.GetWidth(); ++x)
            for (int y = top; y < top + rows && y < shot.GetHeight(); ++y)
                if (shot.GetRed(x, y) < 128)
                    return x;
        return -1;
    };
    const int line1 = leftmost(v->marginY, height);
    const int line2 = leftmost(v->marginY + height, second);
    ASSERT_GE(line1, v->marginX);
    EXPECT_EQ(line1, line2) << "the second line begins with a blank";
}
