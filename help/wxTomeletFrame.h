// wxTomeletFrame: the help window, a page view under a row of controls (contents, history with
// its drop-down list of visited pages, search box). Programs drive it through the tl_ functions.
#pragma once

#include "wxSplitButton.h"
#include "wxTomelet.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

// Window identifiers inside the help window; the accelerators fire them.
enum {
    TL_ID_CONTENTS = 100,
    TL_ID_HISTORY = 101,
    TL_ID_SEARCHNEXT = 102,
    TL_ID_SEARCHFOCUS = 103,
};

// The value of aliveMarker while the window is open.
constexpr uint64_t TL_ALIVE_MARKER = 0x546F6D65u;

class wxTomeletFrame : public wxFrame
{
public:
    wxTomeletFrame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style, const unsigned char* content);
    ~wxTomeletFrame() override;

    bool SetTopic(unsigned long id);
    int GetTopic();
    int GetTopicCount();
    void SetContext(int flag);
    void ClearContext(int flag);
    void SetContextMask(unsigned long mask);
    unsigned long GetContextMask();
    void SetMargin(int x, int y);
    void SetLinkColor(const wxColour& colour);
    void SetHighlightColor(const wxColour& colour);
    void SetBackgroundColor(const wxColour& colour);
    bool SetVariable(const wxString& name, const wxString& value);
    wxString GetVariable(const wxString& name);
    void SetFontSize(int points);
    void SetFontName(const wxString& face, bool fixed);
    void SetContent(const unsigned char* document);
    const unsigned char* GetContent();

    void onClose(wxCloseEvent& event);
    void onContents(wxCommandEvent& event);
    void onHistory(wxCommandEvent& event);
    void onSearch(wxCommandEvent& event);
    void onSearchNext(wxCommandEvent& event);
    void onSearchEdit(wxCommandEvent& event);
    void onSearchFocus(wxCommandEvent& event);
    void onScroll(wxScrollEvent& event);

    uint64_t aliveMarker = 0;
    wxTomelet* tl_view = nullptr;
    wxScrollBar* scrollBar = nullptr;
    const unsigned char* content = nullptr;
    wxBitmapButton* contentsButton = nullptr;
    SplitButton* historyButton = nullptr;
    void* callbackData[2] = {nullptr, nullptr};
    wxTextCtrl* searchBox = nullptr;
    wxButton* historyHidden = nullptr;
    wxButton* searchFocusHidden = nullptr;
    wxButton* searchNextHidden = nullptr;

private:
    void search(); // the common part of onSearch and onSearchNext
};

// Fills the history button's menu with the visited pages, newest first.
void splitbuttonCallback(wxMenu* menu, void* userdata);
