/*
 * Parses the parameter masks of blocks: comma-separated items, "label>value" list items,
 * "low~high" number ranges, a leading "*" for files and a leading "_" for store fields. ParamMask
 * classifies a mask once in its constructor and reads its range when it has one; Type turns that
 * form into a parameter type. The free functions split, label and default a mask without building
 * a ParamMask.
 */
#include "Mask.h"

#include "Blocks.h"
#include "NumberText.h"

#include <wx/tokenzr.h>

namespace
{

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// "5..." or "-5...": the start of a number mask or a numeric list item.
bool StartsWithNumber(const wxString& s)
{
    if (s.empty())
        return false;
    if (IsDigit(s[0]))
        return true;
    return s.length() > 1 && s[0] == '-' && IsDigit(s[1]);
}

// Where the "~" of a range stands: after the first character, or not at all.
int RangeTilde(const wxString& mask)
{
    // A "~" at the start belongs to no range, so "~5" has none, while in "-5~10" the tilde at 2
    // splits it.
    const int tilde = mask.Find('~');
    return tilde > 0 ? tilde : wxNOT_FOUND;
}

} // namespace

wxArrayString MaskItems(const wxString& mask)
{
    // Empty items are kept, so "a,,b" gives three items; the store loop in the constructor stops
    // at the first empty one.
    return wxStringTokenize(mask, ",", wxTOKEN_RET_EMPTY_ALL);
}

wxString MaskItemLabel(const wxString& item)
{
    wxString label = item.BeforeFirst('>');
    label.Replace("_", " ");
    return label;
}

wxString MaskStoreLabel(const wxString& item)
{
    wxString label = MaskItemLabel(item);
    label.Trim(true);
    return label;
}

wxString MaskLabelName(const wxString& label)
{
    wxString name = label;
    name.Replace(" ", "_");
    return name;
}

wxString MaskItemValue(const wxString& item)
{
    return item.AfterFirst('>');
}

long long MaskItemNumber(const wxString& item)
{
    const int gt = item.Find('>');
    return gt == wxNOT_FOUND ? 0 : ReadWholeNumber(item, (size_t)gt + 1);
}

ParamMask::ParamMask(const wxString& text) : m_text(text), m_items(MaskItems(text))
{
    // The number test comes first, so a mask such as "5>x" is a number mask, not a list.
    if (StartsWithNumber(text)) {
        m_form = Number;
        m_ranged = MaskRange(text, &m_low, &m_high);
        return;
    }
    if (text.StartsWith("*")) {
        m_form = File;
        return;
    }
    // A mask with no ">" after its first character takes none of the forms below.
    if (text.Find('>') <= 0)
        return;
    if (text[0] != '_') {
        m_form = List;
        return;
    }
    m_form = Store;
    // The first item is the store mask's own ("_..."), never a number.
    for (size_t i = 1; i < m_items.GetCount() && !m_items[i].empty(); ++i) {
        if (StartsWithNumber(m_items[i])) {
            m_form = StoreOrNumber;
            m_ranged = MaskRange(m_items[i], &m_low, &m_high);
            return;
        }
    }
}

int ParamMask::Type(const wxString& key) const
{
    switch (m_form) {
    case Number:
        return PT_NUMBER;
    case File:
        return PT_FILE;
    case List:
        return PT_LIST;
    case Store:
        return PT_STORE;
    case StoreOrNumber:
        return PT_STORE_NUMBER;
    case None:
        break;
    }
    return IsVarKey(key) ? PT_STORE : PT_TEXT;
}

bool MaskRange(const wxString& text, long long* low, long long* high)
{
    const int tilde = RangeTilde(text);
    if (tilde == wxNOT_FOUND)
        return false;
    // Low is read from the start of the text, high after the tilde: "1~100" gives 1 and 100.
    if (low)
        *low = ReadWholeNumber(text);
    if (high)
        *high = ReadWholeNumber(text, (size_t)tilde + 1);
    return true;
}

wxString MaskDefault(const wxString& mask)
{
    wxString def = mask;
    int p = def.Find(',');
    if (p > 0)
        def.Truncate(p);
    p = RangeTilde(def);
    if (p != wxNOT_FOUND)
        def.Truncate(p);
    p = def.Find('>');
    // "Red>1,Blue>2" keeps its first item "Red>1" and yields "1"; a store mask keeps its name
    // part, so "_name>x" yields "_name"; "0~10" yields "0".
    if (p > 0)
        def = def.StartsWith("_") ? def.Left(p) : def.Mid(p + 1);
    if (def.StartsWith("*"))
        def.clear();
    return def;
}
