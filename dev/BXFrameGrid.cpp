// Property grid and parameter defaults: one row per parameter of the focused block, edits checked
// and stored at once, shared parameters kept in step, and the defaults of a new block.
#include "BXEditors.h"
#include "BXFrame.h"
#include "CodeGen.h"
#include "Mask.h"
#include "NumberText.h"

#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// A number held to the range of the grid's numbers.
long GridNumber(long long value)
{
    return (long)std::clamp<long long>(value, LONG_MIN, LONG_MAX);
}

// The number at the start of a text (ReadWholeNumber) as the grid holds it.
long LeadingInteger(const wxString& text)
{
    return GridNumber(ReadWholeNumber(text));
}

// A number row. The range and the number test are the frame's own check, which colours the row
// and stores nothing: the toolkit's own refusal would open a message box instead. Text that reads
// as no number is kept as text so that the check sees it, and shown as typed.
class NumberProperty : public wxIntProperty
{
public:
    NumberProperty(const wxString& label, const wxString& name, long value)
        : wxIntProperty(label, name, value)
    {
    }

    bool ValidateValue(wxVariant&, wxPGValidationInfo&) const override { return true; }

    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags) const override
    {
        if (wxIntProperty::StringToValue(variant, text, argFlags))
            return true;
        variant = text;
        return true;
    }

    wxString ValueToString(wxVariant& value, int argFlags) const override
    {
        if (value.IsType(wxPG_VARIANT_TYPE_STRING))
            return value.GetString();
        return wxIntProperty::ValueToString(value, argFlags);
    }

protected:
    // The toolkit's character filter reports refused text in a message box of its own.
    wxValidator* DoGetValidator() const override { return nullptr; }
};

// A file row. Its value is the path as typed, and its text field shows it whole. The cell shows
// the whole path too, with its start left out when the cell is too narrow for it: the file's name
// and the folders nearest to it tell which file is meant. (The toolkit's own row shows the name
// alone, and joins a typed path to the old value's folder.)
class PathProperty : public wxFileProperty
{
public:
    PathProperty(const wxString& label, const wxString& name, const wxString& value)
        : wxFileProperty(label, name, value)
    {
        SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
    }

    wxString ValueToString(wxVariant& value, int argFlags) const override
    {
        const wxString path = value.IsType(wxPG_VARIANT_TYPE_STRING) ? value.GetString() : "";
        const wxPropertyGrid* grid = GetGrid();
        if ((argFlags & (wxPG_FULL_VALUE | wxPG_EDITABLE_VALUE)) || !grid || path.empty())
            return path;
        const int room =
            grid->GetClientSize().x - grid->GetSplitterPosition() - 3 * wxPG_XBEFORETEXT;
        if (room <= 0)
            return path;
        // Measured in the font the cell is drawn with: changed rows are drawn bold.
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        dc.SetFont(HasFlag(wxPG_PROP_MODIFIED) && grid->HasFlag(wxPG_BOLD_MODIFIED)
                       ? grid->GetCaptionFont()
                       : grid->GetFont());
        return wxControl::Ellipsize(path, dc, wxELLIPSIZE_START, room);
    }
};

// The row's value as text: numbers in decimal, a list choice as its item number.
wxString RowValueText(const wxPGProperty* row)
{
    const wxVariant v = row->GetValue();
    if (v.IsNull())
        return wxString();
    if (v.IsType(wxPG_VARIANT_TYPE_LONG))
        return wxString::Format("%ld", v.GetLong());
    if (v.IsType(wxPG_VARIANT_TYPE_STRING))
        return v.GetString();
    return row->GetValueAsString();
}

// Colours a row. The selected row's value shows in its editor, which the row's colour does not
// reach: a refused value must show there too, while the user still looks at it.
void ColourRow(wxPropertyGrid* grid, wxPGProperty* row, const wxColour& colour)
{
    grid->SetPropertyBackgroundColour(row, colour);
    if (row != grid->GetSelection())
        return;
    // The selected row is not drawn again by itself: the strip its editor leaves free would keep
    // the old colour.
    grid->RefreshProperty(row);
    if (wxWindow* editor = grid->GetEditorControl()) {
        editor->SetBackgroundColour(colour);
        editor->Refresh();
    }
}

} // namespace

void BXFrame::CommitGridEdit()
{
    // Text typed into a row but not yet confirmed goes through the normal change path (the
    // toolkit does nothing when the row's editor holds no change).
    if (m_propertyGrid && m_propertyGrid->GetSelection())
        m_propertyGrid->CommitChangesFromEditor();
}

void BXFrame::RefreshParameters()
{
    if (!m_propertyGrid)
        return;
    // A refused value shows in the row's colour only; the toolkit shows no message of its own.
    m_propertyGrid->SetValidationFailureBehavior(wxPG_VFB_STAY_IN_PROPERTY);
    // Pending text was committed when the focus changed (CommitGridEdit); whatever the editor
    // still holds belongs to the block that had the rows and must not reach the new one.
    m_propertyGrid->ClearSelection(false);
    m_propertyGrid->Clear();
    if (!FocusBlock || !FocusBlock->m_tool)
        return;
    const ToolInfo* tool = FocusBlock->m_tool;

    // The worksheet's store fields, sorted; collected for the first row that lists them.
    wxArrayString fields;
    bool collected = false;

    for (int i = 0; i < tool->ParameterCount(); ++i) {
        const wxString label = i < (int)tool->plabel.GetCount() ? tool->plabel[i] : wxString();
        const wxString name = CleanKey(i < (int)tool->pkey.GetCount() ? tool->pkey[i] : wxString());
        const ParamMask& mask = tool->Mask(i);
        const wxString value = FocusBlock->GetParameter((unsigned)i);
        wxPGProperty* row = nullptr;

        switch (tool->ParameterType(i)) {
        case PT_FILE: {
            wxString pattern = mask.Text();
            pattern.Replace(" ", ";");
            row = new PathProperty(label, name, value);
            row->SetAttribute(wxPG_FILE_WILDCARD, label + " (" + pattern + ")|" + pattern);
            if (!MediaPath.empty())
                row->SetAttribute(wxPG_FILE_INITIAL_PATH, MediaPath);
            break;
        }
        case PT_NUMBER: {
            long shown = LeadingInteger(value.empty() ? mask.Text() : value);
            const bool ranged = mask.Ranged();
            const long min = GridNumber(mask.Low()), max = GridNumber(mask.High());
            if (ranged)
                shown = std::max(min, std::min(shown, max));
            row = new NumberProperty(label, name, shown);
            if (ranged) {
                row->SetAttribute(wxPG_ATTR_MIN, min);
                row->SetAttribute(wxPG_ATTR_MAX, max);
            }
            break;
        }
        case PT_LIST: {
            wxPGChoices choices;
            for (const wxString& item : mask.Items())
                choices.Add(MaskItemLabel(item), (int)MaskItemNumber(item));
            row = new wxEnumProperty(label, name, choices, (int)LeadingInteger(value));
            break;
        }
        case PT_STORE:
        case PT_STORE_NUMBER: {
            wxPGChoices choices;
            if (tool->ParameterType(i) == PT_STORE) {
                for (const wxString& item : mask.Items()) {
                    const wxString itemLabel = MaskStoreLabel(item);
                    if (!itemLabel.empty())
                        choices.Add(itemLabel, (int)std::max(0LL, MaskItemNumber(item)));
                }
            }
            if (!collected) {
                BlockRoot.CollectVariables(&fields, SystemFuncs);
                fields.Sort();
                collected = true;
            }
            for (size_t f = 0; f < fields.GetCount(); ++f)
                choices.Add(fields[f], 50 + (int)f);
            row = new wxEditEnumProperty(label, name, choices, tool->ValueAlias(i, value, nullptr));
            break;
        }
        default:
            row = new wxStringProperty(label, name, value);
            break;
        }

        const wxString tip = i < (int)tool->ptooltip.GetCount() ? tool->ptooltip[i] : wxString();
        row->SetHelpString(tip);
        row->SetAttribute("Hint", tip);
        m_propertyGrid->Append(row);
    }
    m_propertyGrid->SetSplitterLeft();
}

void BXFrame::SaveParameters(bool validate, bool leaving, const wxPGProperty* edited)
{
    if (!FocusBlock || !FocusBlock->m_tool || !m_propertyGrid)
        return;
    const ToolInfo* tool = FocusBlock->m_tool;

    if (leaving) {
        // Every row is stored when the user changes it, so leaving stores nothing: storing the
        // rows again would make a click a change (a number shown clamped, the default an empty
        // row shows), and copying shared values belongs to the edit that set them.
        for (int i = 0; i < tool->ParameterCount(); ++i)
            ShareValue(FocusBlock, i, false);
        return;
    }

    // The rows whose value this edit sets: the edited row, and when it is a selector, the rows
    // tied to it, which show what was last set for its new value. A change of any other row
    // leaves them as they are.
    wxArrayString set;
    if (edited) {
        const wxString key = edited->GetName();
        set.Add(key);
        if (SharedParams.IsSelector(key)) {
            const wxString selvalue = RowValueText(edited);
            wxString name;
            for (int n = 0; SharedParams.GetGlobal(key, n, &name); ++n) {
                if (tool->ParameterIndex(name) < 0)
                    continue;
                if (wxPGProperty* tied = m_propertyGrid->GetPropertyByName(name)) {
                    m_propertyGrid->SetPropertyValueString(
                        tied, SharedParams.GetDefault(name, selvalue, tied->GetValueAsString()));
                    set.Add(name);
                }
            }
        }
    }

    std::vector<int> spread;
    for (int i = 0; i < tool->ParameterCount(); ++i) {
        const wxString key = CleanKey(i < (int)tool->pkey.GetCount() ? tool->pkey[i] : wxString());
        wxPGProperty* row = m_propertyGrid->GetPropertyByName(key);
        if (!row)
            continue;
        wxString value = RowValueText(row);
        const int type = tool->ParameterType(i);
        const ParamMask& mask = tool->Mask(i);

        if (type == PT_FILE && row->HasFlag(wxPG_PROP_MODIFIED) && wxFileExists(value)) {
            wxFileName file(value);
            file.MakeAbsolute();
            MediaPath = file.GetPath();
        }
        if (type == PT_STORE || type == PT_STORE_NUMBER) {
            if (IsNumberText(value))
                value = row->GetDisplayedString();
            // A label picked from the list is stored as the mask writes it, with "_" for its
            // blanks, as the in-place editor stores it: the target defines the name so.
            if (type == PT_STORE) {
                for (const wxString& item : mask.Items()) {
                    const wxString itemLabel = MaskStoreLabel(item);
                    if (!itemLabel.empty() && itemLabel == value) {
                        value = MaskLabelName(value);
                        break;
                    }
                }
            }
        }
        value = OneLineValue(value);

        if (validate && !IsValidValue(value, type, mask)) {
            ColourRow(m_propertyGrid, row, InvalidValueColour());
            continue;
        }
        ColourRow(m_propertyGrid, row, *wxWHITE);
        if (set.Index(key) != wxNOT_FOUND && FocusBlock->GetParameter((unsigned)i) != value)
            spread.push_back(i);
        FocusBlock->SetParameter((unsigned)i, value);
    }
    // Spread once every row is stored: a selector read for a shared value is the new one, whatever
    // the order of the rows.
    for (int i : spread)
        ShareValue(FocusBlock, i, true);
}

void BXFrame::ShareValue(Block* block, int index, bool spread)
{
    if (!block || !block->m_tool || index < 0)
        return;
    const ToolInfo* tool = block->m_tool;
    const wxString key =
        CleanKey(index < (int)tool->pkey.GetCount() ? tool->pkey[index] : wxString());
    wxString selector;
    if (!SharedParams.Find(key, &selector))
        return;
    const wxString value = block->GetParameter((unsigned)index);
    const wxString selvalue = SharedParams.GetSelValue(tool, block, selector);
    SharedParams.SetDefault(key, selvalue, value);
    if (!spread)
        return;
    std::vector<Block*> changed;
    SharedParams.PropagateGlobal(&BlockRoot, key, value, selector, selvalue, &changed);
    // The blocks show the new value at once, as the edited one does.
    for (Block* b : changed)
        UpdateBitmapParams(b);
}

void BXFrame::OnPropertyChanged(wxPropertyGridEvent& event)
{
    SaveParameters(true, false, event.GetProperty());
    if (!FocusBlock)
        return;
    FocusBlock->m_error.clear();
    UpdateBitmapParams(FocusBlock);
    UpdateFocusMark();
    LayoutWorksheet();
    CalcWorksheetOutline();
    CheckAllBlocks();
    if (m_panelWorksheet)
        m_panelWorksheet->Refresh(true);
    // An edit, with the shared values it set in other blocks, is one step: Undo takes it back,
    // and Save is offered at once.
    RecordChange();
}

void BXFrame::SetDefaultParameters(Block* block)
{
    if (!block || !block->m_tool)
        return;
    const ToolInfo* tool = block->m_tool;
    const size_t defaults = tool->pdefault.GetCount();
    if (defaults == 0 || block->m_params.GetCount() >= defaults)
        return;
    for (size_t i = 0; i < defaults; ++i) {
        wxString def = tool->pdefault[i];
        if (def == "_")
            def.clear();
        const wxString label = i < tool->plabel.GetCount() ? tool->plabel[i] : wxString();
        wxString selector;
        if (SharedParams.Find(label, &selector)) {
            wxString selvalue;
            for (size_t j = 0; j < tool->plabel.GetCount() && j < defaults; ++j)
                if (tool->plabel[j].IsSameAs(selector, false))
                    selvalue = tool->pdefault[j];
            def = SharedParams.GetDefault(label, selvalue, def);
        }
        block->SetParameter((unsigned)i, def);
    }
}
