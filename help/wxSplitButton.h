// A flat push button with a drop-down arrow part that opens a menu filled just before it opens.
#pragma once

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

// Draws itself on a panel instead of wrapping a native button; the main part sends wxEVT_BUTTON
// and the arrow part only opens m_menu.
class SplitButton : public wxPanel
{
public:
    // Fills the drop-down menu right before it opens.
    typedef void (*MenuCallback)(wxMenu* menu, void* userData);

    // Used for two-step creation: the dynamic class and the XML handler construct with this and
    // call Create afterwards.
    SplitButton() {}
    SplitButton(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "splitbutton")
    {
        Create(parent, id, label, pos, size, style, name);
    }
    ~SplitButton() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "splitbutton");

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override;
    bool Enable(bool enable = true) override;

    void SetBitmap(const wxBitmap& bitmap);
    void SetStyle(long style);
    wxMenu* LoadMenu(const wxString& name);
    void UpdateMinSize();

    // Null after a LoadMenu whose resource was not found.
    wxMenu* GetMenu() const { return m_menu; }
    int GetMainState() const { return m_mainState; }
    int GetArrowState() const { return m_arrowState; }
    int GetArrowWidth() const { return m_arrowWidth; }
    // Tests the style given to Create or SetStyle, not the panel's own style, which is always
    // borderless. Non-flat buttons are 7 pixels taller and get push-button frames.
    bool IsFlat() const { return (m_style & wxBORDER_NONE) != 0; }

    // Set by the owner together, directly after creation.
    MenuCallback menuCallback = nullptr;
    void* userData = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void SendClick();

    // Both hold wxCONTROL_* flags handed to the native renderer: 0, current, pressed or disabled.
    int m_mainState = 0;
    int m_arrowState = 0;
    bool m_enabled = true;
    // Width in pixels of the arrow part, used for the minimum size, for painting and for the hit
    // test.
    int m_arrowWidth = 20;
    wxString m_label;
    // Owned: deleted by the destructor and replaced by LoadMenu.
    wxMenu* m_menu = nullptr;
    wxBitmap m_bitmap;
    long m_style = 0;

    wxDECLARE_DYNAMIC_CLASS(SplitButton);
};

// Lets XML resources create a SplitButton (class "SplitButton").
class SplitButtonXmlHandler : public wxXmlResourceHandler
{
public:
    SplitButtonXmlHandler();
    ~SplitButtonXmlHandler() override {}
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(SplitButtonXmlHandler);
};
