// The help page view: construction, fonts, page layout and painting. Input, scrolling, topics,
// history and search are in wxTomeletInput.cpp.
#include "wxTomelet.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cstring>

wxBEGIN_EVENT_TABLE(wxTomelet, wxWindow) EVT_PAINT(wxTomelet::onPaint) EVT_SIZE(wxTomelet::onSize)
    EVT_MOTION(wxTomelet::onMouseMove) EVT_LEFT_DOWN(wxTomelet::onLeftDown)
        EVT_LEFT_UP(wxTomelet::onLeftUp) EVT_RIGHT_DOWN(wxTomelet::onRightDown)
            EVT_RIGHT_UP(wxTomelet::onRightUp) EVT_MOUSEWHEEL(wxTomelet::onMouseWheel)
                EVT_LEAVE_WINDOW(wxTomelet::onLeaveWindow) EVT_SET_CURSOR(wxTomelet::onSetCursor)
                    EVT_KEY_DOWN(wxTomelet::onKeyDown) EVT_KEY_UP(wxTomelet::onKeyUp)
                        wxEND_EVENT_TABLE()

                            namespace
{

    // Fonts made on first use while painting.
    enum { LAZY_ITALIC, LAZY_BOLD, LAZY_HEADING0, LAZY_HEADING1, LAZY_HEADING2 };

    wxString Decode(const char* utf8, unsigned from, unsigned to)
    {
        if (to <= from)
            return wxString();
        return wxString::FromUTF8(utf8 + from, to - from);
    }

    int TextWidth(wxDC & dc, const wxString& text)
    {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        return w;
    }

} // namespace

// Where the layout of the page stands.
struct wxTomelet::Line {
    int W = 0;         // page width between the margins
    int R = 0;         // right limit of the current paragraph
    int lineStart = 0; // x to which every line break returns
    int x = 0;
    int y = 0;
    int h = 0; // height of the current line so far
    int band = 0;
    bool table = false;
    int topic = 0;
    int indent = 0;
    const wxFont* font = nullptr;
};

wxTomelet::wxTomelet(wxFrame* parent, const unsigned char* document_)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), document(document_)
{
    tl_history_init(&history, 10);
    if (document)
        tl_variables_collect(document, &variables);
    tl_search_clearall(&searchResults);
    SetBackgroundStyle(wxBG_STYLE_PAINT); // renderpage fills the page itself
    fontSize = 10;
    setfont();
    SetBackgroundColour(backgroundColor);
}

wxTomelet::~wxTomelet()
{
    clearfonts();
    tl_link_clearall(&linkAreas);
    tl_picture_clearall(&pictures);
    tl_variable_clearall(&variables);
    tl_search_clearall(&searchResults);
    tl_history_clear(&history);
    searchText.clear();
}

// ---------------------------------------------------------------------------------------------
// Fonts

void wxTomelet::clearfonts()
{
    m_extents.clear();
    m_extentCount = 0;
    for (wxFont** f : {&fontStd, &fontFixed, &fontItalic, &fontBold, &fontHeading0, &fontHeading1,
                       &fontHeading2}) {
        delete *f;
        *f = nullptr;
    }
}

void wxTomelet::setfont()
{
    clearfonts();
    fontStd = new wxFont(fontSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                         false, faceName);
    fontFixed = new wxFont(fontSize, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                           false, faceNameFixed);
    wxCHECK_RET(fontStd->IsOk(), "fontStd");
    // Measured through the window, which works before it is shown; it matches the paint DC.
    wxCoord w = 0, h = 0;
    GetTextExtent("Ay", &w, &h, nullptr, nullptr, fontStd);
    lineHeight = h;
    indentUnit = 2 * lineHeight;
    tl_link_clearall(&linkAreas); // the layout changes
    Refresh();
}

wxSize wxTomelet::measure(wxDC& dc, const wxFont* font, const wxString& text)
{
    auto& known = m_extents[font];
    const auto it = known.find(text);
    if (it != known.end())
        return it->second;
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    if (m_extentCount > 200000) { // a bound for very long documents
        m_extents.clear();
        m_extentCount = 0;
    }
    m_extents[font].emplace(text, wxSize(w, h));
    ++m_extentCount;
    return wxSize(w, h);
}

void wxTomelet::SetFontSize(int points)
{
    fontSize = points;
    setfont();
}

void wxTomelet::SetFontName(const wxString& face, bool fixed)
{
    (fixed ? faceNameFixed : faceName) = face;
    setfont();
}

const wxFont* wxTomelet::lazyfont(wxFont*& slot, int kind)
{
    if (!slot && fontStd) {
        switch (kind) {
        case LAZY_ITALIC:
            slot = new wxFont(fontStd->Italic());
            break;
        case LAZY_HEADING0:
            slot = new wxFont(fontStd->Bold().Scaled(headingScale * headingScale));
            break;
        case LAZY_HEADING1:
            slot = new wxFont(fontStd->Bold().Scaled(headingScale));
            break;
        default:
            slot = new wxFont(fontStd->Bold());
            break;
        }
    }
    wxCHECK_MSG(slot, fontStd, "font");
    return slot;
}

// ---------------------------------------------------------------------------------------------
// Variables

bool wxTomelet::SetVariable(const wxString& name, const wxString& value)
{
    const wxScopedCharBuffer n = name.utf8_str();
    const wxScopedCharBuffer v = value.utf8_str();
    return tl_variable_set(&variables, n.data() ? n.data() : "", v.data() ? v.data() : "") != 0;
}

wxString wxTomelet::GetVariable(int index)
{
    const char* v = tl_variable_get(&variables, index);
    return v ? wxString::FromUTF8(v) : wxString();
}

wxString wxTomelet::GetVariable(const wxString& name)
{
    const wxScopedCharBuffer n = name.utf8_str();
    const char* v = tl_variable_find(&variables, n.data() ? n.data() : "");
    return v ? wxString::FromUTF8(v) : wxString();
}

// ---------------------------------------------------------------------------------------------
// Painting

void wxTomelet::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    renderpage(dc);
}

void wxTomelet::Redraw()
{
    wxClientDC dc(this);
    renderpage(dc);
}

void wxTomelet::blockhighlight(wxDC& dc, int x, int y, int w, int h, int kind)
{
    if (kind == 0)
        return;
    wxCHECK_RET(kind > 0 && kind <= 8, "0");
    static const unsigned char band[9][3] = {{0, 0, 0},       {215, 234, 248}, {215, 234, 248},
                                             {215, 234, 248}, {253, 231, 233}, {255, 244, 206},
                                             {124, 177, 212}, {215, 234, 248}, {232, 248, 255}};
    static const unsigned char accent[6][3] = {{0, 0, 0},       {124, 177, 212}, {124, 177, 212},
                                               {124, 177, 212}, {245, 163, 174}, {223, 210, 51}};
    const wxBrush oldBrush = dc.GetBrush();
    const wxPen oldPen = dc.GetPen();
    const wxColour bandColour(band[kind][0], band[kind][1], band[kind][2]);
    dc.SetBrush(wxBrush(bandColour));
    dc.SetPen(wxPen(bandColour, 1));
    dc.DrawRectangle(x, y, w, h);
    if (kind <= 5) {
        const wxColour a(accent[kind][0], accent[kind][1], accent[kind][2]);
        dc.SetBrush(wxBrush(a));
        dc.SetPen(wxPen(a, 1));
        dc.DrawRectangle(x, y, h, h);
    }
    dc.SetBrush(oldBrush);
    dc.SetPen(oldPen);
}

void wxTomelet::nexthit(TL_SEARCHRESULT** hit) const
{
    const int topic = (*hit)->topic;
    TL_SEARCHRESULT* n = (*hit)->next;
    while (n && n->topic != topic)
        n = n->next;
    *hit = n;
}

void wxTomelet::searchhighlight(wxDC& dc, TL_SEARCHRESULT** searchresult, unsigned paragraph,
                                unsigned start, unsigned stop, const char* utf8, int x, int y,
                                int h)
{
    wxCHECK_RET(searchresult, "searchresult");
    TL_SEARCHRESULT* hit = *searchresult;
    if (!hit || hit->paragraph != int(paragraph))
        return;
    const wxBrush oldBrush = dc.GetBrush();
    const wxPen oldPen = dc.GetPen();
    dc.SetBrush(wxBrush(highlightColor));
    dc.SetPen(wxPen(highlightColor, 1));
    while (hit && hit->paragraph == int(paragraph)) {
        const unsigned hs = unsigned(std::max(0, hit->pos));
        const unsigned he = hs + unsigned(std::max(0, hit->length));
        if (hs >= stop || start == stop || he < start)
            break;
        int rx = marginX + x;
        if (hs > start)
            rx += TextWidth(dc, Decode(utf8, start, hs));
        const int rw = TextWidth(dc, Decode(utf8, std::max(start, hs), std::min(he, stop)));
        dc.DrawRectangle(rx, y, rw, h);
        hit->y = y + scrollPos;
        if (he <= stop)
            nexthit(&hit);
        if (he >= stop)
            break;
    }
    dc.SetBrush(oldBrush);
    dc.SetPen(oldPen);
    *searchresult = hit;
}

wxBitmap* wxTomelet::loadpicture(unsigned index, int* alignment)
{
    int width = 0, height = 0, align = 0, channels = 0;
    const unsigned char* pixels =
        tl_picture_get(document, &pictures, index, &width, &height, &align, &channels);
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    if (alignment)
        *alignment = align;

    auto* bitmap = new wxBitmap(width, height, channels == 4 ? 32 : 24);
    if (!bitmap->IsOk()) {
        delete bitmap;
        return nullptr;
    }
    const unsigned char* src = pixels;
    if (channels == 4) {
        wxAlphaPixelData data(*bitmap);
        if (!data) {
            delete bitmap;
            return nullptr;
        }
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < height; ++y) {
            wxAlphaPixelData::Iterator p = row;
            for (int x = 0; x < width; ++x, ++p, src += 4) {
                const unsigned a = src[3];
#ifdef wxHAS_PREMULTIPLIED_ALPHA
                // Ports whose bitmaps hold premultiplied colours get them so.
                p.Red() = (src[0] * a) >> 8;
                p.Green() = (src[1] * a) >> 8;
                p.Blue() = (src[2] * a) >> 8;
                if (a == 255) {
                    p.Red() = src[0];
                    p.Green() = src[1];
                    p.Blue() = src[2];
                }
#else
                // The GTK port keeps straight (not premultiplied) colours with their alpha;
                // premultiplying here would darken every half-transparent edge.
                p.Red() = src[0];
                p.Green() = src[1];
                p.Blue() = src[2];
#endif
                p.Alpha() = a;
            }
            row.OffsetY(data, 1);
        }
    } else {
        wxNativePixelData data(*bitmap);
        if (!data) {
            delete bitmap;
            return nullptr;
        }
        wxNativePixelData::Iterator row(data);
        for (int y = 0; y < height; ++y) {
            wxNativePixelData::Iterator p = row;
            for (int x = 0; x < width; ++x, ++p, src += 3) {
                p.Red() = src[0];
                p.Green() = src[1];
                p.Blue() = src[2];
            }
            row.OffsetY(data, 1);
        }
    }
    return bitmap;
}

void wxTomelet::collectcolumns(wxDC& dc, wxFont* font, const tagTL_LINE_RECORD* content,
                               int maxrows)
{
    wxCHECK_RET(maxrows > 0, "maxrows > 0");
    wxCHECK_RET(content && content->type == TPAR_TABLE, "content && content->type == TPAR_TABLE");
    wxCHECK_RET(font, "font");
    std::fill(std::begin(columns), std::end(columns), 0);
    columnIndex = 0;
    const wxFont bold = font->Bold();
    dc.SetFont(content->param == 1 ? bold : *font);

    const TL_LINE_RECORD* row = content;
    for (int r = 0; r < maxrows && row && row->type == TPAR_TABLE; ++r, row = tl_para_next(row)) {
        if (row->size < sizeof(TL_LINE_RECORD))
            break; // a damaged record has no next record
        if (r == 1)
            dc.SetFont(*font);
        unsigned len = 0;
        const char* text = tl_para_text(row, &len);
        if (!text)
            continue;
        const TL_FMTCODE* codes = tl_para_codes(row);
        const unsigned count = tl_para_codecount(row);
        unsigned cellStart = 0;
        int n = 0;
        for (unsigned k = 0; k < count; ++k) {
            TL_FMTCODE c;
            memcpy(&c, codes + k, sizeof c);
            if (c.type != TFMT_CELL && c.type != TFMT_END)
                continue;
            const unsigned stop = std::min(std::max(unsigned(c.pos), cellStart), len);
            if (n < 16)
                columns[n] = std::max(columns[n], TextWidth(dc, Decode(text, cellStart, stop)));
            ++n;
            if (c.type == TFMT_END)
                break;
            cellStart = std::min(stop + 1, len);
        }
    }
    int sum = 0;
    for (int n = 0; n < 16 && columns[n] != 0; ++n) {
        sum += columns[n] + 2 * lineHeight;
        columns[n] = sum + lineHeight;
    }
}

void wxTomelet::breakline(Line& line, int tw)
{
    // A link that runs on gets one area per line.
    if (linkTarget != TL_NOLINK) {
        tl_link_set(&linkAreas, linkStartX, line.y + scrollPos, marginX + line.x + tw,
                    line.y + scrollPos + line.h, int(linkTarget));
        linkStartX = marginX + line.lineStart;
    }
    line.x = line.lineStart;
    line.y += line.h;
    line.h = 0;
}

int wxTomelet::renderpage(wxDC& dc)
{
    dc.SetBackground(wxBrush(backgroundColor));
    dc.Clear();
    // Every layout registers the areas of the links it shows; areas of an earlier layout (another
    // context mask, margin or width) would answer clicks on places that no longer hold a link.
    tl_link_clearall(&linkAreas);

    const TL_TOPIC* topic = tl_topic_by_index(document, topicIndex);
    if (!topic || !fontStd)
        return 0;
    tl_history_push(&history, topic->id);
    TL_SEARCHRESULT* hit = firsthit(topic->id);

    Line line;
    line.W = dc.GetSize().x - 2 * marginX;
    line.topic = topic->id;
    line.y = marginY - scrollPos;
    const int top = marginY - scrollPos;
    bool inTable = false;

    const TL_LINE_RECORD* record = tl_topic_first(document, topic);
    for (unsigned i = 0; record && i < topic->paragraphs; ++i, record = tl_para_next(record)) {
        if (record->size < sizeof(TL_LINE_RECORD))
            break; // a damaged record: the next one cannot be found
        if (!tl_passcontext(record, contextMask))
            continue;
        while (hit && hit->paragraph < int(i))
            nexthit(&hit);

        const int type = record->type;
        if (type == TPAR_HEADING) {
            if (line.y > top)
                line.y += (3 * lineHeight) / 2;
            else if (record->flags & TL_FLAG_SPACE)
                line.y += lineHeight / 2;
        } else if (record->flags & TL_FLAG_SPACE) {
            line.y += lineHeight / 2;
        }
        if (type != TPAR_TABLE && type != TPAR_RULE)
            inTable = false;

        if (type == TPAR_RULE) {
            const int ly = line.y + lineHeight / 4;
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(marginX, ly, marginX + line.W, ly);
            line.y = ly + lineHeight / 4;
            continue;
        }

        if (type == TPAR_HEADING)
            line.font = record->param == 0   ? lazyfont(fontHeading0, LAZY_HEADING0)
                        : record->param == 1 ? lazyfont(fontHeading1, LAZY_HEADING1)
                                             : lazyfont(fontHeading2, LAZY_HEADING2);
        else if (type == TPAR_PREFORMAT)
            line.font = fontFixed;
        else
            line.font = fontStd;
        dc.SetFont(*line.font);
        dc.SetTextForeground(*wxBLACK);

        line.lineStart = record->indent * indentUnit;
        // A list item's mark goes in the quarter indent before its text. An item without indent
        // has no room there: its text moves in just far enough for the mark to start at the left
        // margin, instead of the mark being cut off by the window's edge.
        wxString number;
        if (type == TPAR_NUMBER)
            number = wxString::Format("%d.", int(int8_t(record->param)));
        if (type == TPAR_BULLET || type == TPAR_NUMBER) {
            const int mark = type == TPAR_BULLET ? 2 * (lineHeight / 6) : TextWidth(dc, number);
            line.lineStart = std::max(line.lineStart, indentUnit / 4 + mark);
        }
        line.R = line.W;
        line.band = 0;
        if (type == TPAR_TEXT && record->param != 0) {
            line.R = line.W - 2 * marginX;
            line.band = record->param <= 5 ? record->param : 0;
        }
        line.x = type == TPAR_HEADING ? 0 : line.lineStart;
        line.h = 0;
        line.table = type == TPAR_TABLE;
        line.indent = record->indent;

        if (type == TPAR_BULLET) {
            const int d = lineHeight / 6;
            const wxBrush old = dc.GetBrush();
            dc.SetBrush(wxBrush(wxColour(72, 80, 88)));
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawEllipse(line.x + marginX - indentUnit / 4 - 2 * d,
                           line.y + (3 * lineHeight) / 4 - 2 * d - 1, 2 * d, 2 * d);
            dc.SetBrush(old);
        } else if (type == TPAR_NUMBER) {
            dc.DrawText(number, line.x + marginX - indentUnit / 4 - TextWidth(dc, number), line.y);
        } else if (type == TPAR_TABLE) {
            if (!inTable) {
                dc.SetFont(*fontStd);
                collectcolumns(dc, fontStd, record, int(topic->paragraphs - i));
                tableRow = 0;
                inTable = true;
            }
            columnIndex = 0;
            line.x = line.lineStart + lineHeight;
            if (record->param == 1) {
                line.font = lazyfont(fontBold, LAZY_BOLD);
                line.band = 6;
            } else {
                ++tableRow;
                line.band = (tableRow & 1) ? 7 : 8;
            }
            dc.SetFont(*line.font);
        }

        layoutparagraph(dc, line, record, i, &hit);

        if (type == TPAR_HEADING)
            line.y += lineHeight / 4;
    }

    // The scroll state follows the page and the view's height: a view made smaller must reach
    // the lower part of the page, one made larger must not show space beyond the page's end.
    const int height = line.y + scrollPos + lineHeight;
    const int dch = dc.GetSize().y;
    const int range = height <= dch ? 0 : height;
    const int page = height <= dch ? 0 : dch;
    if (height != pageHeight || range != scrollRange || page != scrollPage) {
        pageHeight = height;
        SetScrollState(range, page);
        Refresh();
        // Showing or hiding the scroll bar narrows or widens the page, which changes its height
        // again: scrolls wait for the paint that finds the page settled, or a position near the
        // end would be limited by a page height that does not last.
        return 1;
    }
    if (scrollPos > MaxScrollPos())
        ScrollView(MaxScrollPos(), true);
    if (pendingScroll >= 0) {
        const int target = pendingScroll;
        pendingScroll = -1;
        ScrollView(std::min(target, MaxScrollPos()), true);
    }
    if (scrollToHit) {
        scrollToHit = false;
        if (TL_SEARCHRESULT* first = firsthit(topic->id))
            ScrollView(std::max(0, std::min(first->y, MaxScrollPos())), true);
    }
    return 1;
}

// Lays out and draws one paragraph's text from its format codes. The codes are copied first and
// made safe: positions never go back and never pass the text's end, and the list always ends
// with an end code. With that every round of the loop below consumes text or a code, so no
// document, width or font can make it spin.
void wxTomelet::layoutparagraph(wxDC& dc, Line& line, const TL_LINE_RECORD* record,
                                unsigned paragraph, TL_SEARCHRESULT** hit)
{
    unsigned len = 0;
    const char* text = tl_para_text(record, &len);
    if (!text)
        return;
    m_codes.clear();
    {
        const TL_FMTCODE* raw = tl_para_codes(record);
        const unsigned count = tl_para_codecount(record);
        uint32_t last = 0;
        uint32_t endpos = len;
        for (unsigned k = 0; k < count; ++k) {
            TL_FMTCODE c;
            memcpy(&c, raw + k, sizeof c);
            const uint32_t pos = c.pos; // a copy: the record's fields are packed
            c.pos = std::min<uint32_t>(std::max<uint32_t>(pos, last), len);
            if (c.type == TFMT_END) {
                endpos = c.pos;
                break;
            }
            last = c.pos;
            m_codes.push_back(c);
        }
        m_codes.push_back(TL_FMTCODE{TFMT_END, 0, std::max(endpos, last)});
    }
    const std::vector<TL_FMTCODE>& codes = m_codes;
    const int pageBottom = dc.GetSize().y;
    const size_t K = codes.size();
    auto isCode = [&](size_t k, unsigned pos) { return k < K && codes[k].pos == pos; };
    auto setFont = [&](const wxFont* f) {
        line.font = f;
        dc.SetFont(*f);
    };

    size_t k = 0;
    unsigned start = 0;
    for (;;) {
        while (k < K && codes[k].pos < start)
            ++k; // only damaged documents get here

        // 1. Codes that take effect where the text piece starts.
        bool done = false;
        while (!done && isCode(k, start)) {
            const TL_FMTCODE& c = codes[k];
            if (c.type == TFMT_END) {
                done = true;
            } else if (c.type == TFMT_STYLE) {
                setFont(c.param == 3   ? fontFixed
                        : c.param == 1 ? lazyfont(fontItalic, LAZY_ITALIC)
                        : c.param == 2 ? lazyfont(fontBold, LAZY_BOLD)
                                       : fontStd);
                ++k;
            } else if (c.type == TFMT_LINK && c.param != TL_NOLINK) {
                if (!(line.topic == TL_CONTENTS_ID && line.indent > 0))
                    setFont(lazyfont(fontBold, LAZY_BOLD));
                dc.SetTextForeground(linkColor);
                linkStartX = marginX + line.x;
                linkTarget = c.param;
                ++k;
            } else if (c.type == TFMT_LINK) {
                setFont(fontStd);
                dc.SetTextForeground(*wxBLACK);
                if (linkTarget != TL_NOLINK)
                    tl_link_set(&linkAreas, linkStartX, line.y + scrollPos, marginX + line.x,
                                line.y + scrollPos + line.h, int(linkTarget));
                linkTarget = TL_NOLINK;
                ++k;
            } else if (c.type == TFMT_PICTURE || c.type == TFMT_VARIABLE) {
                const bool lineEnds = k + 1 < K && (codes[k + 1].type == TFMT_END ||
                                                    codes[k + 1].type == TFMT_LINEBREAK);
                if (c.type == TFMT_PICTURE) {
                    int alignment = 0;
                    if (wxBitmap* bitmap = loadpicture(c.param, &alignment)) {
                        const int bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
                        if (line.x + bw > line.R && line.x > line.lineStart)
                            breakline(line, 0);
                        line.h = std::max(line.h, bh);
                        if (alignment == 1)
                            line.x = line.W - bw;
                        else if (alignment == 2)
                            line.x = (line.W - bw) / 2;
                        dc.DrawBitmap(*bitmap, marginX + line.x, line.y, true);
                        line.x += bw;
                        if (line.x > line.R || lineEnds)
                            breakline(line, 0);
                        delete bitmap;
                    }
                } else {
                    const char* v = tl_variable_get(&variables, c.param);
                    const wxString value = v ? wxString::FromUTF8(v) : wxString();
                    wxCoord tw = 0, th = 0;
                    dc.GetTextExtent(value, &tw, &th);
                    if (line.x + tw > line.R && line.x > line.lineStart)
                        breakline(line, 0);
                    line.h = std::max(line.h, int(th));
                    dc.DrawText(value, marginX + line.x, line.y);
                    line.x += tw;
                    if (line.x > line.R || lineEnds)
                        breakline(line, 0);
                }
                ++k;
            } else if (c.type == TFMT_NOBREAK || c.type == TFMT_SOFTHYPHEN ||
                       c.type == TFMT_LINEBREAK || c.type == TFMT_CELL) {
                break;
            } else {
                ++k; // a code this view does not know takes no effect
            }
        }
        if (done || k >= K) {
            // A paragraph whose last piece ended at a style or link code has not broken its
            // line yet; the next paragraph must start below it, not on top of it.
            if (line.h > 0)
                breakline(line, 0);
            return;
        }

        // 2.-5. The longest piece from start that fits on the line.
        const size_t k0 = k;
        // The pieces measured last, so that drawing one does not measure it again.
        wxString fitPiece, candPiece;
        int fitW = 0, candW = 0;
        unsigned lastfit = start;
        unsigned scan = start;
        unsigned end = start;
        bool breakAfter = false;
        for (;;) {
            // The next candidate break point from scan.
            unsigned cand = scan;
            for (;;) {
                if (isCode(k, cand)) {
                    if (codes[k].type == TFMT_NOBREAK) {
                        ++k; // no break here: the blank or hyphen belongs to the word
                        if (isCode(k, cand))
                            break; // another code at the same place ends the piece
                        ++cand;
                        continue;
                    }
                    break;
                }
                const char ch = text[cand];
                if (ch == ' ')
                    break;
                if (ch == '-') {
                    ++cand;
                    break;
                }
                ++cand;
            }
            const bool atCode = isCode(k, cand);
            const bool softHyphen = atCode && codes[k].type == TFMT_SOFTHYPHEN;
            wxString piece = Decode(text, start, cand);
            if (softHyphen)
                piece += '-';
            const wxSize extent = measure(dc, line.font, piece);
            const int tw = extent.x, th = extent.y;
            line.h = std::max(line.h, th);
            candPiece = piece;
            candW = tw;

            if (line.x + tw <= line.R) {
                lastfit = cand;
                fitPiece = piece;
                fitW = tw;
                if (softHyphen) {
                    ++k;
                    scan = cand;
                    continue;
                }
                if (atCode) {
                    end = cand;
                    break;
                }
                scan = cand;
                if (text[scan] == ' ') {
                    ++scan;
                    if (isCode(k, scan) && codes[k].type == TFMT_SOFTHYPHEN)
                        ++k;
                }
                continue;
            }
            if (lastfit > start && k > 0 && codes[k - 1].pos == lastfit &&
                codes[k - 1].type == TFMT_SOFTHYPHEN)
                --k; // break at the soft hyphen that fitted: its hyphen is drawn
            if (lastfit > start) {
                end = lastfit;
                breakAfter = true;
                break;
            }
            if (line.x > line.lineStart) {
                breakline(line, 0); // try the same piece again on a new line
                k = k0;
                // The piece may begin with the blank after a style or link change: the new line
                // does not start with it.
                if (start < len && text[start] == ' ' && !isCode(k, start))
                    ++start;
                lastfit = start;
                scan = start;
                continue;
            }
            end = cand; // nothing fits even on an empty line: draw it overflowing
            breakAfter = true;
            break;
        }

        // 6. Draw the piece from start to end.
        const bool endsAtCode = isCode(k, end);
        const int endType = endsAtCode ? codes[k].type : -1;
        wxString piece = Decode(text, start, end);
        if (endType == TFMT_SOFTHYPHEN)
            piece += '-';
        // Lines above or below the page are laid out but not drawn.
        const bool visible = line.y < pageBottom && line.y + line.h > 0;
        if (visible && line.band != 0 &&
            ((!line.table && line.x == line.lineStart) || (line.table && line.x == lineHeight)))
            blockhighlight(dc, marginX, line.y, line.W, line.h, line.band);
        searchhighlight(dc, hit, paragraph, start, end, text, line.x, line.y, line.h);
        if (visible)
            dc.DrawText(piece, marginX + line.x, line.y);
        const int tw = piece == candPiece  ? candW
                       : piece == fitPiece ? fitW
                                           : measure(dc, line.font, piece).x;

        if (breakAfter || endType == TFMT_END || endType == TFMT_LINEBREAK) {
            breakline(line, tw);
            if (endType == TFMT_LINEBREAK) {
                ++k;
            } else if (end == start && (endType == TFMT_CELL || endType == TFMT_SOFTHYPHEN)) {
                // An empty piece at a cell or soft hyphen that does not fit even on an empty
                // line: take the code, or the same piece would come back for ever.
                ++k;
                if (endType == TFMT_CELL) {
                    ++columnIndex;
                    if (text[end] == ' ')
                        ++end;
                }
            }
            if (end < len && text[end] == ' ' && !isCode(k, end))
                ++end; // a broken line does not start with its blank
        } else if (endType == TFMT_CELL) {
            ++k;
            if (columnIndex < 16 && columns[columnIndex] != 0)
                line.x = columns[columnIndex];
            else
                line.x += tw + 2 * lineHeight; // a column without a position of its own
            ++columnIndex;
            if (text[end] == ' ')
                ++end;
        } else {
            line.x += tw;
        }
        start = end;
    }
}
