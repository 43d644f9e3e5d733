/*
 * Implements a push button drawn on a panel, with a drop-down arrow part at its right edge, and
 * the XML resource handler that builds it. The mouse and focus handlers, and Enable, set one
 * renderer state flag per part and refresh, and OnPaint hands those flags to the native renderer.
 * A press on the arrow lets the owner's callback fill the menu and then pops it up. A release over
 * the main part queues a wxEVT_BUTTON event. Label, bitmap and style changes recompute the minimum
 * size.
 */
#include "wxSplitButton.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(SplitButton, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(SplitButtonXmlHandler, wxXmlResourceHandler);

bool SplitButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
{
    // The panel itself never has a border; the button's own style decides whether it is flat.
    if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, name))
        return false;
    m_label = label;
    m_style = style;
    if (size == wxDefaultSize)
        UpdateMinSize();

    Bind(wxEVT_PAINT, &SplitButton::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &SplitButton::OnLeftUp, this);
    Bind(wxEVT_LEFT_DOWN, &SplitButton::OnLeftDown, this);
    Bind(wxEVT_KILL_FOCUS, &SplitButton::OnKillFocus, this);
    Bind(wxEVT_LEAVE_WINDOW, &SplitButton::OnMouseLeave, this);
    Bind(wxEVT_ENTER_WINDOW, &SplitButton::OnMouseEnter, this);

    m_menu = new wxMenu;
    // This resets any callback set earlier, so the owner sets menuCallback and userData only after
    // Create returns.
    menuCallback = nullptr;
    return true;
}

SplitButton::~SplitButton()
{
    delete m_menu;
    m_menu = nullptr;
    menuCallback = nullptr;
}

void SplitButton::SetLabel(const wxString& label)
{
    m_label = label;
    UpdateMinSize();
}

wxString SplitButton::GetLabel() const
{
    return m_label;
}

bool SplitButton::Enable(bool enable)
{
    m_enabled = enable;
    const bool changed = wxPanel::Enable(enable);
    m_mainState = m_arrowState = enable ? 0 : int(wxCONTROL_DISABLED);
    Refresh();
    return changed;
}

void SplitButton::SetBitmap(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    UpdateMinSize();
}

void SplitButton::SetStyle(long style)
{
    m_style = style;
    UpdateMinSize();
}

wxMenu* SplitButton::LoadMenu(const wxString& name)
{
    // If no menu resource has this name, m_menu becomes null and the arrow then opens nothing.
    delete m_menu;
    m_menu = wxXmlResource::Get()->LoadMenu(name);
    return m_menu;
}

void SplitButton::UpdateMinSize()
{
    int tw = 0, th = 0;
    GetTextExtent(m_label, &tw, &th);
    int cw = tw, bh = 0;
    if (m_bitmap.IsOk() && m_bitmap.GetWidth() > 0 && m_bitmap.GetHeight() > 0) {
        cw = tw + m_bitmap.GetWidth();
        bh = m_bitmap.GetHeight();
    }
    wxSize def(0, 0);
    if (tw > 0)
        def = wxButton::GetDefaultSize(this);
    // For example, with a label 15 by 13, no bitmap and a default button size of 80 by 26, the
    // width is max(80, 15) + 20 = 100 and the height is max(13, 0, 26) = 26, or 33 when not flat.
    // An empty label skips the default size.
    const int width = std::max(def.x, cw) + m_arrowWidth;
    int height = std::max({th, bh, def.y});
    if (!IsFlat())
        height += 7;
    SetMinSize(wxSize(width, height));
    InvalidateBestSize();
}

void SplitButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y, a = m_arrowWidth;
    wxRendererNative& renderer = wxRendererNative::Get();

    // This rect ends two pixels past x = w - a, and the arrow rect starts two pixels before it, so
    // the parts overlap by four pixels and the arrow part, drawn later, covers them.
    const wxRect mainRect(0, 0, w - a + 2, h);
    if (!IsFlat())
        renderer.DrawPushButton(this, dc, mainRect, m_mainState);

    dc.SetTextForeground(
        wxSystemSettings::GetColour(m_enabled ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
    dc.SetFont(GetFont());
    if (m_bitmap.IsOk() && m_bitmap.GetWidth() > 0 && m_bitmap.GetHeight() > 0)
        dc.DrawLabel(m_label, m_bitmap, mainRect, wxALIGN_CENTER);
    else
        dc.DrawLabel(m_label, mainRect, wxALIGN_CENTER);

    const wxRect arrowRect(w - a - 2, 0, a, h);
    if (!IsFlat())
        renderer.DrawPushButton(this, dc, arrowRect, m_arrowState);
    renderer.DrawDropArrow(this, dc, arrowRect, m_arrowState);
}

void SplitButton::OnMouseEnter(wxMouseEvent& event)
{
    m_mainState = m_arrowState = wxCONTROL_CURRENT;
    Refresh();
    event.Skip();
}

void SplitButton::OnMouseLeave(wxMouseEvent& event)
{
    m_mainState = m_arrowState = 0;
    Refresh();
    event.Skip();
}

void SplitButton::OnKillFocus(wxFocusEvent& event)
{
    m_mainState = m_arrowState = 0;
    Refresh();
    event.Skip();
}

void SplitButton::OnLeftDown(wxMouseEvent& event)
{
    const wxSize size = GetClientSize();
    if (event.GetX() < size.x - m_arrowWidth) {
        m_mainState = m_arrowState = wxCONTROL_PRESSED;
        Refresh();
    } else {
        m_mainState = 0;
        m_arrowState = wxCONTROL_PRESSED;
        Refresh();
        if (m_menu) {
            // The callback runs on every open, so the menu can follow the current state. The menu
            // shows at the button's bottom-left corner, and only when it has items.
            if (menuCallback)
                menuCallback(m_menu, userData);
            if (m_menu->GetMenuItemCount() > 0)
                PopupMenu(m_menu, 0, size.y); // returns when the menu has closed
        }
        m_arrowState = 0;
        Refresh();
    }
    event.Skip();
}

void SplitButton::OnLeftUp(wxMouseEvent& event)
{
    // Whether a click is sent depends only on where the button is released, not on where it was
    // pressed.
    m_mainState = m_arrowState = 0;
    Refresh();
    // The owner hears of the click after this mouse event is done, as with a native button.
    if (event.GetX() < GetClientSize().x - m_arrowWidth)
        CallAfter(&SplitButton::SendClick);
    event.Skip();
}

void SplitButton::SendClick()
{
    // The button's own handler processes it first; being a command event, it then travels up to
    // the parent windows.
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

// ---------------------------------------------------------------------------------------------

SplitButtonXmlHandler::SplitButtonXmlHandler()
{
    // Registers the standard window style names for the resource's style attribute.
    AddWindowStyles();
}

wxObject* SplitButtonXmlHandler::DoCreateResource()
{
    // Hiding before Create keeps a hidden resource from ever showing.
    XRC_MAKE_INSTANCE(button, SplitButton)
    if (GetBool("hidden", false))
        button->Hide();
    button->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(),
                   GetStyle(), GetName());
    // This comes after Create because SetBitmap recomputes the minimum size through the window's
    // text extent.
    if (HasParam("bitmap"))
        button->SetBitmap(GetBitmap("bitmap", wxART_BUTTON));
    SetupWindow(button);
    return button;
}

bool SplitButtonXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "SplitButton");
}
