// wxTomelet: the page view of the help window. It shows one topic of a help document, laid out
// afresh on every paint, and drives the help window's scroll bar itself.
#pragma once

#include "tllib.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/window.h>

#include <wx/hashmap.h>

#include <unordered_map>
#include <vector>

class wxTomelet : public wxWindow
{
public:
    wxTomelet(wxFrame* parent, const unsigned char* document);
    ~wxTomelet() override;

    // Painting
    void onPaint(wxPaintEvent& event);
    void Redraw();
    int renderpage(wxDC& dc);
    void setfont();
    void clearfonts();
    void SetFontSize(int points);
    void SetFontName(const wxString& face, bool fixed);
    void collectcolumns(wxDC& dc, wxFont* font, const tagTL_LINE_RECORD* content, int maxrows);
    void blockhighlight(wxDC& dc, int x, int y, int w, int h, int kind);
    void searchhighlight(wxDC& dc, TL_SEARCHRESULT** searchresult, unsigned paragraph,
                         unsigned start, unsigned stop, const char* utf8, int x, int y, int h);
    wxBitmap* loadpicture(unsigned index, int* alignment);

    bool SetVariable(const wxString& name, const wxString& value);
    wxString GetVariable(int index);
    wxString GetVariable(const wxString& name);

    // Scrolling
    using wxWindow::SetScrollPos;
    void SetScrollState(int range, int page);
    void SetScrollPos(int pos);
    void ScrollView(int amount, bool absolute);
    int MaxScrollPos() const;

    // Topics
    bool SetTopic(unsigned int id, int scroll);
    int GetTopic();
    int FirstTopic();
    int NextTopic(unsigned int id);
    int GetTopicCount();

    // Context
    void SetContext(int flag);
    void ClearContext(int flag);
    void SetContextMask(unsigned long mask);
    unsigned long GetContextMask();

    // History
    bool MarkHistoryScroll();
    bool GoBack(unsigned int* id, int* pos);
    bool PickHistory(unsigned int index, unsigned int* id, int* pos);
    bool GetHistoryItem(unsigned int index, unsigned int* id, int* pos, const char** caption);

    // Search
    int SearchText(const wxString& text, bool ignoreCase, bool ignoreAccents);
    bool HasSearchMatches(unsigned int topic);
    void clearsearch();
    // The first hit of exactly this topic (the contents topic's id -1 included), or null.
    TL_SEARCHRESULT* firsthit(int topic);

    // Events
    void onSize(wxSizeEvent& event);
    void onMouseMove(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onLeaveWindow(wxMouseEvent& event);
    void onSetCursor(wxSetCursorEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);

    const unsigned char* document;
    uint32_t topicIndex = 0;
    uint64_t contextMask = 0;
    int pageHeight = 0;
    bool mouseDown = false;
    int marginX = 8;
    int marginY = 4;
    float headingScale = 1.4f;
    int indentUnit = 0;
    int lineHeight = 0;
    wxString faceName = "Liberation Sans";
    wxString faceNameFixed = "Liberation Mono";
    int fontSize = 10;
    wxColour linkColor = wxColour(0, 80, 192);
    wxColour highlightColor = wxColour(240, 240, 176);
    wxColour backgroundColor = wxColour(255, 255, 250);
    wxFont* fontStd = nullptr;
    wxFont* fontFixed = nullptr;
    wxFont* fontItalic = nullptr;
    wxFont* fontBold = nullptr;
    wxFont* fontHeading0 = nullptr;
    wxFont* fontHeading1 = nullptr;
    wxFont* fontHeading2 = nullptr;
    wxScrollBar* scrollBar = nullptr;
    int scrollPos = 0;
    int scrollRange = 0;
    int scrollPage = 0;
    int linkStartX = 0;
    uint32_t linkTarget = TL_NOLINK;
    TL_LINK* linkAreas = nullptr;
    TL_HISTORY history = {};
    TL_VARIABLE* variables = nullptr;
    TL_PICTURE* pictures = nullptr;
    TL_SEARCHRESULT* searchResults = nullptr;
    wxString searchText;
    bool scrollToHit = false;
    int columns[16] = {};
    int columnIndex = 0;
    int tableRow = 0;
    int pendingScroll = -1;

private:
    struct Line;
    void layoutparagraph(wxDC& dc, Line& line, const TL_LINE_RECORD* record, unsigned paragraph,
                         TL_SEARCHRESULT** hit);
    const wxFont* lazyfont(wxFont*& slot, int kind);
    void breakline(Line& line, int tw);
    void nexthit(TL_SEARCHRESULT** hit) const;

    // Width and height of text in one of the view's fonts, remembered until the fonts change:
    // every paint lays the whole page out again and measures the same pieces.
    wxSize measure(wxDC& dc, const wxFont* font, const wxString& text);

    // The codes of the paragraph being laid out, made safe to walk (see layoutparagraph).
    std::vector<TL_FMTCODE> m_codes;
    std::unordered_map<const wxFont*,
                       std::unordered_map<wxString, wxSize, wxStringHash, wxStringEqual>>
        m_extents;
    size_t m_extentCount = 0;

    wxDECLARE_EVENT_TABLE();
};

// The first place of pattern in text, bytes compared after single-byte lower-casing; text itself
// for an empty pattern; null when there is none.
const char* stristr(const char* text, const char* pattern);
