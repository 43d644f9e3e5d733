// The help page view's interactive side: scrolling by keys, wheel and scroll bar, links under the
// mouse, the shown topic, history, context mask and text search.
#include "wxTomelet.h"

#include <wx/toplevel.h>

#include <algorithm>
#include <cctype>

// ---------------------------------------------------------------------------------------------
// Scrolling

int wxTomelet::MaxScrollPos() const
{
    // The furthest offset still fills the view with page content, range minus visible height,
    // never below 0; for example a range of 1000 and a page of 300 give 700, and a page taller
    // than the range gives 0.
    return std::max(0, scrollRange - scrollPage);
}

void wxTomelet::SetScrollState(int range, int page)
{
    // Negative sizes are taken as 0. If the new range is below the current offset, the offset is
    // pulled down to the range, so a shorter page cannot leave the view past its end.
    range = std::max(0, range);
    page = std::max(0, page);
    scrollRange = range;
    scrollPage = page;
    if (range < scrollPos)
        scrollPos = range;
    if (!scrollBar)
        return;
    // The thumb size and the page size are both the visible height; the range is the full page
    // height.
    scrollBar->SetScrollbar(scrollPos, page, scrollRange, page);
    const bool shown = scrollBar->IsShown();
    // Show and Layout run only when visibility actually changes. The parent must lay out again
    // because the bar's width is taken from the view.
    if ((range > 0 && !shown) || (range == 0 && shown)) {
        scrollBar->Show(range > 0);
        if (GetParent())
            GetParent()->Layout(); // the view widens or narrows
    }
}

void wxTomelet::SetScrollPos(int pos)
{
    // Only the lower bound is applied here; ScrollView is what clamps to MaxScrollPos.
    scrollPos = std::max(0, pos);
    if (scrollBar)
        scrollBar->SetThumbPosition(scrollPos);
}

void wxTomelet::ScrollView(int amount, bool absolute)
{
    // A relative amount is added to the current offset; either kind is then clamped to
    // 0..MaxScrollPos. For example, offset 650 plus 100 with a maximum of 700 gives 700. An
    // unchanged offset returns before any repaint.
    int target = absolute ? amount : scrollPos + amount;
    target = std::max(0, std::min(target, MaxScrollPos()));
    if (target == scrollPos)
        return;
    // The page is laid out on every paint anyway, so the whole view is painted anew.
    scrollPos = target;
    Refresh();
    if (scrollBar)
        scrollBar->SetThumbPosition(target);
}

void wxTomelet::onKeyDown(wxKeyEvent& event)
{
    // The client height sets the page step for PageUp and PageDown.
    const int ch = GetClientSize().y;
    switch (event.GetKeyCode()) {
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        ScrollView(0, true);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        ScrollView(MaxScrollPos(), true);
        break;
    case WXK_UP:
        ScrollView(scrollPos - lineHeight, true);
        break;
    case WXK_DOWN:
        ScrollView(scrollPos + lineHeight, true);
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        // A page step is the view height less one line, so one line of the previous screen stays
        // in sight; a 400 px view with 20 px lines moves 380 px.
        ScrollView(scrollPos - (ch - lineHeight), true);
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        ScrollView(scrollPos + (ch - lineHeight), true);
        break;
    default:
        // Keys not handled here are skipped so other handlers still receive them.
        event.Skip();
        break;
    }
}

void wxTomelet::onKeyUp(wxKeyEvent& event)
{
    event.Skip();
}

void wxTomelet::onMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
        return;
    const int delta = event.GetWheelDelta();
    // A zero delta would divide by zero below.
    if (delta == 0)
        return;
    // Rotation divided by delta gives whole notches, each scrolling one line, and positive
    // rotation scrolls up. Rotation 240 with delta 120 moves up two lines; integer division makes
    // a partial rotation of 60 move nothing.
    ScrollView(scrollPos - (event.GetWheelRotation() / delta) * lineHeight, true);
}

void wxTomelet::onSize(wxSizeEvent& event)
{
    // Link rectangles were measured at the old width, so they are dropped; the repaint lays the
    // page out again at the new size.
    tl_link_clearall(&linkAreas);
    Refresh();
    event.Skip();
}

// ---------------------------------------------------------------------------------------------
// Links under the mouse

void wxTomelet::onSetCursor(wxSetCursorEvent& event)
{
    // Link areas are kept in page coordinates, so the window y is shifted by the scroll offset; a
    // pointer at y 50 with offset 700 tests page y 750.
    if (tl_link_get(&linkAreas, event.GetX(), event.GetY() + scrollPos) != TL_NOLINK)
        event.SetCursor(wxCursor(wxCURSOR_HAND));
    else
        event.Skip();
}

void wxTomelet::onLeftDown(wxMouseEvent&)
{
    // A press only arms the click; the link is followed on release.
    mouseDown = true;
}

void wxTomelet::onLeftUp(wxMouseEvent& event)
{
    // A link is followed only when the press also happened in the view and the pointer never left
    // it, because onLeaveWindow disarms the flag.
    if (mouseDown) {
        const int target = tl_link_get(&linkAreas, event.GetX(), event.GetY() + scrollPos);
        if (target != TL_NOLINK) {
            mouseDown = false;
            // The current page's offset is stored in history before leaving, so coming back can
            // restore it. The new topic is passed -1 as its scroll.
            MarkHistoryScroll();
            SetTopic(unsigned(target), -1);
        }
    }
    mouseDown = false;
}

void wxTomelet::onLeaveWindow(wxMouseEvent& event)
{
    mouseDown = false;
    event.Skip();
}

void wxTomelet::onMouseMove(wxMouseEvent& event)
{
    event.Skip();
}
void wxTomelet::onRightDown(wxMouseEvent& event)
{
    event.Skip();
}
void wxTomelet::onRightUp(wxMouseEvent& event)
{
    event.Skip();
}

// ---------------------------------------------------------------------------------------------
// Topics

bool wxTomelet::SetTopic(unsigned int id, int scroll)
{
    // Topics are searched linearly by id; the index is kept because GetTopic and MarkHistoryScroll
    // look the topic up by index.
    const unsigned count = tl_topic_count(document);
    unsigned index = 0;
    const TL_TOPIC* topic = nullptr;
    for (; index < count; ++index) {
        const TL_TOPIC* t = tl_topic_by_index(document, index);
        if (t && uint32_t(t->id) == uint32_t(id)) {
            topic = t;
            break;
        }
    }
    // An unknown id leaves the shown page and the title unchanged.
    if (!topic)
        return false;
    topicIndex = index;

    wxWindow* parent = GetParent();
    wxCHECK_MSG(parent, false, "parent");
    const char* caption = tl_topic_caption(document, topic->id);
    const wxString title = caption ? wxString::FromUTF8(caption) : wxString();
    // A top-level parent receives the caption as its window title, any other parent as its label;
    // a topic without a caption gives an empty title.
    if (auto* frame = wxDynamicCast(parent, wxTopLevelWindow))
        frame->SetTitle(title);
    else
        parent->SetLabel(title);

    // Links, pictures, height and scroll range from the old page are cleared before the new one is
    // drawn. The requested offset waits in pendingScroll, because scrolling now would be clamped
    // to 0 by the range just reset.
    tl_link_clearall(&linkAreas);
    tl_picture_clearall(&pictures);
    pageHeight = 0;
    SetScrollState(0, 0);
    pendingScroll = scroll;
    Refresh();
    // Focus moves to the view so the scrolling keys act on the new page at once.
    SetFocus();
    return true;
}

int wxTomelet::GetTopic()
{
    const TL_TOPIC* t = tl_topic_by_index(document, topicIndex);
    // -1 when no topic is at topicIndex.
    return t ? t->id : -1;
}

int wxTomelet::FirstTopic()
{
    const TL_TOPIC* t = tl_topic_by_index(document, 0);
    return t ? t->id : -1;
}

// Next follows document order, not id order; an unknown id and the last topic both give -1.
int wxTomelet::NextTopic(unsigned int id)
{
    const unsigned count = tl_topic_count(document);
    for (unsigned i = 0; i < count; ++i) {
        const TL_TOPIC* t = tl_topic_by_index(document, i);
        if (t && uint32_t(t->id) == uint32_t(id)) {
            const TL_TOPIC* next = tl_topic_by_index(document, i + 1);
            return next ? next->id : -1; // the last topic has no next one
        }
    }
    return -1;
}

int wxTomelet::GetTopicCount()
{
    return int(tl_topic_count(document));
}

// ---------------------------------------------------------------------------------------------
// Context

void wxTomelet::SetContext(int flag)
{
    // Only flags 0 to 31 are accepted; any other value asserts and returns without changing the
    // mask.
    wxCHECK_RET(flag >= 0 && flag < 32, "flag >= 0 && flag < 32");
    contextMask |= uint64_t(1) << flag;
    Refresh();
}

void wxTomelet::ClearContext(int flag)
{
    wxCHECK_RET(flag >= 0 && flag < 32, "flag >= 0 && flag < 32");
    contextMask &= ~(uint64_t(1) << flag);
    Refresh();
}

void wxTomelet::SetContextMask(unsigned long mask)
{
    contextMask = mask;
    Refresh();
}

unsigned long wxTomelet::GetContextMask()
{
    // contextMask is 64 bits wide; the cast keeps only what fits in unsigned long.
    return (unsigned long)contextMask;
}

// ---------------------------------------------------------------------------------------------
// History

bool wxTomelet::MarkHistoryScroll()
{
    const TL_TOPIC* t = tl_topic_by_index(document, topicIndex);
    // The contents topic is never recorded in history, and neither is a missing topic; both return
    // false.
    if (!t || t->id == TL_CONTENTS_ID)
        return false;
    return tl_history_markpos(&history, t->id, scrollPos) != 0;
}

bool wxTomelet::GoBack(unsigned int* id, int* pos)
{
    int topic = 0;
    // When the caller passes no id, the history call receives a null topic pointer; the id is
    // written only on success.
    const int r = tl_history_goback(&history, id ? &topic : nullptr, pos);
    if (r && id)
        *id = unsigned(topic);
    return r != 0;
}

bool wxTomelet::PickHistory(unsigned int index, unsigned int* id, int* pos)
{
    int topic = 0, scroll = 0;
    // This call with false only reads the entry, as GetHistoryItem does. If the caller asked for
    // the id and the entry is the topic already shown, the result is returned without the second
    // call with true.
    if (!tl_history_pick(&history, index, false, &topic, &scroll))
        return false;
    if (id && topic == GetTopic()) {
        *id = unsigned(topic);
        if (pos)
            *pos = scroll;
        return true;
    }
    const int r = tl_history_pick(&history, index, true, &topic, &scroll);
    if (id)
        *id = unsigned(topic);
    if (pos)
        *pos = scroll;
    return r != 0;
}

bool wxTomelet::GetHistoryItem(unsigned int index, unsigned int* id, int* pos, const char** caption)
{
    int topic = 0, scroll = 0;
    if (!tl_history_pick(&history, index, false, &topic, &scroll))
        return false;
    if (id)
        *id = unsigned(topic);
    if (pos)
        *pos = scroll;
    // The caption pointer may be null when the document has no caption for that topic.
    if (caption)
        *caption = tl_topic_caption(document, topic);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Search

TL_SEARCHRESULT* wxTomelet::firsthit(int topic)
{
    // Matched exactly: the contents topic (-1) must not see every other topic's hits.
    for (TL_SEARCHRESULT* n = searchResults; n; n = n->next)
        if (n->topic == topic)
            return n;
    return nullptr;
}

bool wxTomelet::HasSearchMatches(unsigned int topic)
{
    return firsthit(int(topic)) != nullptr;
}

void wxTomelet::clearsearch()
{
    tl_search_clearall(&searchResults);
    searchText.clear();
}

int wxTomelet::SearchText(const wxString& text, bool ignoreCase, bool ignoreAccents)
{
    // searchText is set even when nothing is found; clearsearch is what resets it.
    searchText = text;
    // A text that cannot be encoded gives the empty pattern, which finds nothing.
    const wxScopedCharBuffer pattern = text.utf8_str();
    return tl_search_document(document, pattern.data(), contextMask, ignoreCase, ignoreAccents,
                              &searchResults);
}

// stristr: the first place of pattern in text, bytes compared after single-byte lower-casing.
const char* stristr(const char* text, const char* pattern)
{
    // A null text or pattern gives null.
    if (!text || !pattern)
        return nullptr;
    // An empty pattern matches at the start of the text.
    if (!*pattern)
        return text;
    for (const char* t = text; *t; ++t) {
        const char* a = t;
        const char* b = pattern;
        // Each byte is cast to unsigned char because tolower is undefined for negative values.
        // Lower-casing is per byte, so a multi-byte UTF-8 letter must match byte for byte.
        while (*a && *b && tolower((unsigned char)*a) == tolower((unsigned char)*b)) {
            ++a;
            ++b;
        }
        // The pattern ran out first, so it matched here; "Hello" with "LL" returns the pointer at
        // offset 2. Running out of text first is a mismatch.
        if (!*b)
            return t;
    }
    return nullptr;
}
