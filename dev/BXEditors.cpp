/*
 * Each constructor fills its layout's control from the incoming value and mask. Each OnOK reads
 * the control back through OneLineValue. It then either stores the result in m_value and ends with
 * wxID_OK or, for a refused number, tints the control and leaves the dialog open with m_value
 * unchanged. The choice and combo editors build their lists from the mask's items and widen
 * themselves to fit the widest label on screen.
 */
#include "BXEditors.h"

#include "Blocks.h"
#include "CodeGen.h"

// Characters are replaced in place, so the length is kept. Other control characters pass through.
wxString OneLineValue(const wxString& value)
{
    wxString out = value;
    for (wxString::iterator it = out.begin(); it != out.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\t' || c == '\r' || c == '\n')
            *it = ' ';
    }
    return out;
}

wxColour InvalidValueColour()
{
    return wxColour(255, 128, 128);
}

namespace
{

// The text of a list that is widest on screen.
wxString WidestText(const wxWindow* control, const wxArrayString& texts)
{
    // Starting at -1 lets even a zero-width text win. Ties keep the earlier text, and an empty
    // list gives an empty string.
    wxString widest;
    int most = -1;
    for (const wxString& text : texts) {
        const int width = control->GetTextExtent(text).x;
        if (width > most) {
            most = width;
            widest = text;
        }
    }
    return widest;
}

} // namespace

// ---------------------------------------------------------------------------------------------

BXEditString::BXEditString(wxWindow* parent, const wxPoint& point, const wxString& value,
                           const wxString& mask)
    : BXEditor(parent, point, value, mask)
{
    // ChangeValue, unlike SetValue, raises no text-change event while the control is filled.
    m_textCtrl->ChangeValue(m_value);
}

void BXEditString::OnOK(wxCommandEvent&)
{
    m_value = OneLineValue(m_textCtrl->GetValue());
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------------------------

BXEditValue::BXEditValue(wxWindow* parent, const wxPoint& point, const wxString& value,
                         const wxString& mask)
    : BXEditor(parent, point, value, mask)
{
    // This is set before TransferDataToWindow, which copies the validators' data into the
    // controls.
    m_validatorValue = m_value;
    // The dialog transfers it again when it starts; doing it now shows the value at once.
    TransferDataToWindow();
}

void BXEditValue::OnOK(wxCommandEvent&)
{
    const wxString text = OneLineValue(m_textCtrl->GetValue());
    // Refused text keeps the dialog open; only OK with valid text or Cancel ends it.
    if (!IsValidValue(text, PT_NUMBER, m_mask)) {
        // The colour stays until the dialog ends: it marks that a value was refused.
        m_textCtrl->SetBackgroundColour(InvalidValueColour());
        m_textCtrl->Refresh();
        return;
    }
    m_value = text;
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------------------------

BXEditPath::BXEditPath(wxWindow* parent, const wxPoint& point, const wxString& value,
                       const wxString& mask)
    : BXEditor(parent, point, value, mask)
{
    m_pathPicker->SetPath(m_value);
}

void BXEditPath::OnOK(wxCommandEvent&)
{
    m_value = OneLineValue(m_pathPicker->GetPath());
    EndModal(wxID_OK);
}

wxWindow* BXEditPath::TypingControl() const
{
    // A picker built without its own text field returns null here, and the picker itself then
    // takes the keyboard.
    if (wxTextCtrl* text = m_pathPicker->GetTextCtrl())
        return text;
    return m_pathPicker;
}

// ---------------------------------------------------------------------------------------------

BXEditChoice::BXEditChoice(wxWindow* parent, const wxPoint& point, const wxString& value,
                           const wxString& mask)
    : BXEditor(parent, point, value, mask)
{
    // The labels are kept aside so the widest one can be measured after the loop.
    const wxArrayString& items = m_mask.Items();
    wxArrayString labels;
    int selected = 0;
    for (size_t i = 0; i < items.GetCount(); i++) {
        labels.Add(MaskItemLabel(items[i]));
        m_choice->Append(labels.Last());
        // Texts are compared, not numbers: the last item written as the value wins.
        if (MaskItemValue(items[i]).IsSameAs(m_value, false))
            selected = (int)i;
    }
    // With no items nothing is selected; OnOK then stores 0.
    if (!items.IsEmpty())
        m_choice->SetSelection(selected);
    FitTextWidth(WidestText(m_choice, labels));
}

void BXEditChoice::OnOK(wxCommandEvent&)
{
    const wxArrayString& items = m_mask.Items();
    int n = m_choice->GetSelection();
    // A negative selection (nothing picked) falls back to the first item. If the mask has no
    // items, number stays 0 and the value becomes "0".
    if (n < 0)
        n = 0;
    long long number = 0;
    if (n < (int)items.GetCount())
        number = MaskItemNumber(items[n]);
    m_value = wxString::Format("%lld", number);
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------------------------

BXEditCombo::BXEditCombo(wxWindow* parent, const wxPoint& point, const wxString& value,
                         const wxString& mask, const wxArrayString& fields)
    : BXEditor(parent, point, value, mask)
{
    wxArrayString labels;
    // Items with an empty store label are left out. The worksheet's fields follow the mask labels,
    // and duplicates are not removed.
    for (const wxString& item : m_mask.Items()) {
        const wxString label = MaskStoreLabel(item);
        if (!label.IsEmpty())
            labels.Add(label);
    }
    for (const wxString& field : fields)
        labels.Add(field);
    if (!labels.IsEmpty())
        m_combo->Append(labels);
    m_combo->SetValue(m_value);
    FitTextWidth(WidestText(m_combo, labels));
}

void BXEditCombo::OnOK(wxCommandEvent&)
{
    const wxString text = OneLineValue(m_combo->GetValue());
    // Masks that take no numbers accept any typed name, converted by MaskLabelName without a
    // validity check.
    if (!m_mask.TakesNumbers()) {
        // Labels are shown with blanks; the target defines the names with "_".
        m_value = MaskLabelName(text);
        EndModal(wxID_OK);
        return;
    }
    // A refused number tints the combo box and keeps the dialog open, as in BXEditValue.
    if (!IsValidValue(text, PT_STORE_NUMBER, m_mask)) {
        m_combo->SetBackgroundColour(InvalidValueColour());
        m_combo->Refresh();
        return;
    }
    m_value = text;
    EndModal(wxID_OK);
}
