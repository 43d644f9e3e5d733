/*
 * Builds the help window and connects it to its wxTomelet page view. The top row holds a contents
 * button, a history split button and a search box, and the scroll bar beside the page is created
 * here and handed to the view. Hidden buttons and an accelerator table turn F1, Alt+Left, F3 and
 * Ctrl+F into commands. Navigation, search and scroll events come back to the frame, which turns
 * them into calls on the view. The public setters pass settings straight through to the view.
 * aliveMarker holds TL_ALIVE_MARKER from the end of construction until the window is closed or
 * destroyed.
 */
#include "wxTomeletFrame.h"

#include "HelpImages.h"
#include "tlapi.h"

#include <wx/accel.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace
{

// Decodes PNG bytes held in memory. If decoding fails it returns a default, invalid bitmap, so
// callers can check IsOk instead of handling an error.
wxBitmap PngBitmap(const unsigned char* data, unsigned size)
{
    wxMemoryInputStream in(data, size);
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

} // namespace

wxTomeletFrame::wxTomeletFrame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style, const unsigned char* content_)
    : wxFrame(parent, id, title, pos, size, style, "frame"), content(content_)
{
    Bind(wxEVT_CLOSE_WINDOW, &wxTomeletFrame::onClose, this);

    // The window icon is set only when the logo decodes; otherwise the frame keeps the default
    // icon.
    const wxBitmap logo = PngBitmap(logo32, logo32_size);
    if (logo.IsOk()) {
        wxIcon icon;
        icon.CopyFromBitmap(logo);
        SetIcon(icon);
    }
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    contentsButton = new wxBitmapButton(
        this, TL_ID_CONTENTS, PngBitmap(contents25, contents25_size), wxDefaultPosition,
        wxDefaultSize, wxBU_AUTODRAW | wxBORDER_NONE, wxDefaultValidator, "button");
    contentsButton->SetToolTip("Display the Table of Contents");
    contentsButton->Bind(wxEVT_BUTTON, &wxTomeletFrame::onContents, this);

    // The split button's drop-down menu is filled by splitbuttonCallback, which is attached below
    // once callbackData is set.
    historyButton = new SplitButton(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                    wxBORDER_NONE, "splitbutton");
    historyButton->SetBitmap(PngBitmap(history25, history25_size));
    historyButton->SetToolTip("Jump back to the previous page");
    historyButton->Bind(wxEVT_BUTTON, &wxTomeletFrame::onHistory, this);

    searchBox =
        new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    searchBox->SetToolTip("Text search with wildcards:\n  '?' matches any character\n  '*' "
                          "matches zero or more arbitrary characters\n  '/' matches word "
                          "separators");
    searchBox->SetHint("Text search");
    searchBox->Bind(wxEVT_TEXT_ENTER, &wxTomeletFrame::onSearch, this);
    searchBox->Bind(wxEVT_TEXT, &wxTomeletFrame::onSearchEdit, this);

    // Hidden buttons: only the accelerators reach them.
    historyHidden = new wxButton(this, TL_ID_HISTORY, "History");
    historyHidden->Hide();
    historyHidden->Bind(wxEVT_BUTTON, &wxTomeletFrame::onHistory, this);
    searchFocusHidden = new wxButton(this, TL_ID_SEARCHFOCUS, "Search Focus");
    searchFocusHidden->Hide();
    searchFocusHidden->Bind(wxEVT_BUTTON, &wxTomeletFrame::onSearchFocus, this);
    searchNextHidden = new wxButton(this, TL_ID_SEARCHNEXT, "Search Next");
    searchNextHidden->Hide();
    searchNextHidden->Bind(wxEVT_BUTTON, &wxTomeletFrame::onSearchNext, this);

    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    controls->Add(contentsButton, 0, wxLEFT | wxRIGHT, 4);
    controls->Add(historyButton, 0, wxLEFT | wxRIGHT, 4);
    controls->AddSpacer(8);
    controls->Add(searchBox, 1, wxLEFT | wxRIGHT, 4);

    // Focus goes to the page, so keys reach the view rather than the search box.
    tl_view = new wxTomelet(this, content);
    tl_view->SetFocus();
    scrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    page->Add(tl_view, 1, wxEXPAND);
    page->Add(scrollBar, 0, wxEXPAND);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(controls, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    sizer->Add(page, 1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 4);
    SetSizer(sizer);
    Layout();

    // callbackData is a member, so it outlives the constructor. splitbuttonCallback reads only
    // slot 0, as the view.
    callbackData[0] = tl_view;
    callbackData[1] = this;
    historyButton->menuCallback = splitbuttonCallback;
    historyButton->userData = callbackData;

    wxAcceleratorEntry keys[4];
    keys[0].Set(wxACCEL_NORMAL, WXK_F1, TL_ID_CONTENTS);
    keys[1].Set(wxACCEL_ALT, WXK_LEFT, TL_ID_HISTORY);
    keys[2].Set(wxACCEL_NORMAL, WXK_F3, TL_ID_SEARCHNEXT);
    keys[3].Set(wxACCEL_CTRL, 'F', TL_ID_SEARCHFOCUS);
    SetAcceleratorTable(wxAcceleratorTable(4, keys));
    // Accelerators arrive as menu commands with the button's identifier.
    Bind(wxEVT_MENU, &wxTomeletFrame::onContents, this, TL_ID_CONTENTS);
    Bind(wxEVT_MENU, &wxTomeletFrame::onHistory, this, TL_ID_HISTORY);
    Bind(wxEVT_MENU, &wxTomeletFrame::onSearchNext, this, TL_ID_SEARCHNEXT);
    Bind(wxEVT_MENU, &wxTomeletFrame::onSearchFocus, this, TL_ID_SEARCHFOCUS);
    // The history menu's items carry history indices.
    Bind(wxEVT_MENU, &wxTomeletFrame::onHistory, this, 0, TL_ID_CONTENTS - 1);

    tl_view->scrollBar = scrollBar;
    // Every listed scroll-bar event goes to onScroll, which turns it into an absolute position for
    // the view.
    for (const auto type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK})
        scrollBar->Bind(type, &wxTomeletFrame::onScroll, this);

    // Set last, after every child is built and bound.
    aliveMarker = TL_ALIVE_MARKER;
}

wxTomeletFrame::~wxTomeletFrame()
{
    // The parent's destruction deletes this window without a close event: forget it here too.
    aliveMarker = 0;
    tl_forget(this);
}

void wxTomeletFrame::onClose(wxCloseEvent& event)
{
    aliveMarker = 0;
    tl_forget(this);
    event.Skip(); // the default processing destroys the window
}

// ---------------------------------------------------------------------------------------------
// Navigation

void wxTomeletFrame::onContents(wxCommandEvent&)
{
    // Called before the topic changes, so it acts on the page that is still shown.
    tl_view->MarkHistoryScroll();
    tl_view->SetTopic(unsigned(TL_CONTENTS_ID), 0);
}

// A history-menu item arrives as a menu event whose id is a history index. The hidden button and
// Alt+Left give TL_ID_HISTORY, and the split button gives a button event; both go back one step. A
// menu pick is first checked with false, and repeated with true only when its topic differs from
// the shown one. For example, if index 2 holds topic 7 while topic 7 is shown, neither the second
// pick nor SetTopic runs.
void wxTomeletFrame::onHistory(wxCommandEvent& event)
{
    tl_view->MarkHistoryScroll();
    const int shown = tl_view->GetTopic();
    int topic = 0, pos = 0;
    if (event.GetEventType() == wxEVT_MENU && event.GetId() != TL_ID_HISTORY) {
        const int index = event.GetId();
        wxCHECK_RET(index >= 0 && index < 0x7fff, "index >= 0 && index < 0x7fff");
        if (!tl_history_pick(&tl_view->history, unsigned(index), false, &topic, &pos))
            return;
        if (topic != shown)
            tl_history_pick(&tl_view->history, unsigned(index), true, &topic, &pos);
    } else if (!tl_history_goback(&tl_view->history, &topic, &pos)) {
        return;
    }
    if (topic != shown)
        tl_view->SetTopic(unsigned(topic), pos);
}

// Rebuilds the history menu each time it opens. It walks indices from 0 until tl_history_pick,
// checking with false, fails. Each item's id is its history index, which falls in the range bound
// to onHistory. The shown topic appears as a checked radio item, and a topic with no caption gets
// an empty label.
void splitbuttonCallback(wxMenu* menu, void* userdata)
{
    wxCHECK_RET(menu, "menu");
    wxCHECK_RET(userdata, "userdata");
    auto* view = static_cast<wxTomelet*>(static_cast<void**>(userdata)[0]);
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
    const int shown = view->GetTopic();
    for (unsigned i = 0;; ++i) {
        int topic = 0, pos = 0;
        if (!tl_history_pick(&view->history, i, false, &topic, &pos))
            break;
        const char* caption = tl_topic_caption(view->document, topic);
        const wxString label = caption ? wxString::FromUTF8(caption) : wxString();
        if (topic == shown)
            menu->AppendRadioItem(int(i), label, "")->Check(true);
        else
            menu->Append(int(i), label, "");
    }
}

// ---------------------------------------------------------------------------------------------
// Search

void wxTomeletFrame::onSearch(wxCommandEvent&)
{
    search();
}
void wxTomeletFrame::onSearchNext(wxCommandEvent&)
{
    search();
}

// If the box text matches the view's searchText, ignoring case, this is a "next" request;
// otherwise a new search runs. A new search first ignores case only, then also ignores accents if
// nothing was found. If both find nothing, the box turns red and the view stays where it is.
void wxTomeletFrame::search()
{
    const wxString text = searchBox->GetValue();
    const bool next = text.CmpNoCase(tl_view->searchText) == 0;
    if (!next) {
        int found = tl_view->SearchText(text, true, false);
        if (found == 0)
            found = tl_view->SearchText(text, true, true);
        if (found == 0) {
            searchBox->SetForegroundColour(wxColour(224, 0, 0));
            searchBox->Refresh();
            tl_view->Refresh();
            return;
        }
    }

    // topicIndex is an index into the topic table, while SetTopic takes a topic id, so the target
    // is converted through tl_topic_by_index.
    const unsigned count = tl_topic_count(tl_view->document);
    const unsigned shown = tl_view->topicIndex;
    auto hasHits = [&](unsigned index) {
        const TL_TOPIC* t = tl_topic_by_index(tl_view->document, index);
        return t && tl_view->firsthit(t->id) != nullptr;
    };
    int target = -1;
    if (count > 0) {
        // A new search stays on the shown topic if it has hits; otherwise it takes the first topic
        // from index 0 that does.
        if (!next && hasHits(shown)) {
            target = int(shown);
        } else {
            // "Next" starts after the shown topic and wraps around. For example, with count 5 and
            // shown 3, it tries 4, 0, 1, 2, then stops at 3 and stays.
            const unsigned from = next ? (shown + 1) % count : 0;
            for (unsigned j = 0; j < count; ++j) {
                const unsigned index = (from + j) % count;
                if (next && index == shown)
                    break; // round the table and back: stay
                if (hasHits(index)) {
                    target = int(index);
                    break;
                }
            }
        }
    }
    if (target >= 0 && unsigned(target) != shown) {
        if (const TL_TOPIC* t = tl_topic_by_index(tl_view->document, unsigned(target)))
            tl_view->SetTopic(unsigned(t->id), 0);
    }
    // The flag is set even when the topic does not change, before the repaint is requested.
    tl_view->scrollToHit = true;
    tl_view->Refresh();
    tl_view->SetFocus();
}

// Only a colour like the failure red (224, 0, 0) set by search is reset, so the next edit clears
// the error mark.
void wxTomeletFrame::onSearchEdit(wxCommandEvent&)
{
    const wxColour c = searchBox->GetForegroundColour();
    if (c.Red() > 191 && c.Green() == 0 && c.Blue() == 0) {
        searchBox->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        searchBox->Refresh();
    }
}

void wxTomeletFrame::onSearchFocus(wxCommandEvent&)
{
    searchBox->SetFocus();
}

// Line steps move by the view's lineHeight. Page steps move by the client height less one line, so
// one line of the old page stays in view. For example, with a height of 400 and lineHeight 16, a
// page down moves 384.
void wxTomeletFrame::onScroll(wxScrollEvent& event)
{
    if (event.GetOrientation() != wxVERTICAL)
        return;
    wxTomelet* v = tl_view;
    const int ch = v->GetClientSize().y;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_TOP)
        v->ScrollView(0, true);
    else if (type == wxEVT_SCROLL_BOTTOM)
        v->ScrollView(v->MaxScrollPos(), true);
    else if (type == wxEVT_SCROLL_LINEUP)
        v->ScrollView(v->scrollPos - v->lineHeight, true);
    else if (type == wxEVT_SCROLL_LINEDOWN)
        v->ScrollView(v->scrollPos + v->lineHeight, true);
    else if (type == wxEVT_SCROLL_PAGEUP)
        v->ScrollView(v->scrollPos - (ch - v->lineHeight), true);
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        v->ScrollView(v->scrollPos + (ch - v->lineHeight), true);
    else if (type == wxEVT_SCROLL_THUMBTRACK)
        v->ScrollView(event.GetPosition(), true);
}

// ---------------------------------------------------------------------------------------------
// Settings passed on to the view

bool wxTomeletFrame::SetTopic(unsigned long id)
{
    // Passes -1 as the scroll argument, where the contents button passes 0.
    return tl_view->SetTopic(unsigned(id), -1);
}
int wxTomeletFrame::GetTopic()
{
    return tl_view->GetTopic();
}
int wxTomeletFrame::GetTopicCount()
{
    return tl_view->GetTopicCount();
}
void wxTomeletFrame::SetContext(int flag)
{
    tl_view->SetContext(flag);
}

// -1 is taken as "all": the whole mask becomes 0 instead of one flag being cleared.
void wxTomeletFrame::ClearContext(int flag)
{
    if (flag == -1)
        tl_view->SetContextMask(0); // -1 clears every context
    else
        tl_view->ClearContext(flag);
}

void wxTomeletFrame::SetContextMask(unsigned long mask)
{
    tl_view->SetContextMask(mask);
}
unsigned long wxTomeletFrame::GetContextMask()
{
    return tl_view->GetContextMask();
}

// Each appearance setter stores the value on the view and calls Refresh, so the change shows at
// the next paint.
void wxTomeletFrame::SetMargin(int x, int y)
{
    tl_view->marginX = x;
    tl_view->marginY = y;
    tl_view->Refresh();
}

void wxTomeletFrame::SetLinkColor(const wxColour& colour)
{
    tl_view->linkColor = colour;
    tl_view->Refresh();
}

void wxTomeletFrame::SetHighlightColor(const wxColour& colour)
{
    tl_view->highlightColor = colour;
    tl_view->Refresh();
}

void wxTomeletFrame::SetBackgroundColor(const wxColour& colour)
{
    // Stored both in the field the view paints with and as the window background.
    tl_view->backgroundColor = colour;
    tl_view->SetBackgroundColour(colour);
    tl_view->Refresh();
}

bool wxTomeletFrame::SetVariable(const wxString& name, const wxString& value)
{
    return tl_view->SetVariable(name, value);
}

wxString wxTomeletFrame::GetVariable(const wxString& name)
{
    return tl_view->GetVariable(name);
}
void wxTomeletFrame::SetFontSize(int points)
{
    tl_view->SetFontSize(points);
}

void wxTomeletFrame::SetFontName(const wxString& face, bool fixed)
{
    tl_view->SetFontName(face, fixed);
}

void wxTomeletFrame::SetContent(const unsigned char* document)
{
    // The view goes on showing the document it was built with; both programs pass one document.
    content = document;
    // Only the frame's field changes, so GetContent returns this pointer even though the view
    // keeps its own document.
    tl_view->Refresh();
}

const unsigned char* wxTomeletFrame::GetContent()
{
    return content;
}
