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
    const int tilde = mask.Find('~');
    return tilde > 0 ? tilde : wxNOT_FOUND;
}

} // namespace

wxArrayString MaskItems(const wxString& mask)
{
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

bool MaskOffersNumbers(const wxString& mask)
{
    const int comma = mask.Find(',');
    return comma != wxNOT_FOUND && comma + 1 < (int)mask.length() &&
           (wxIsdigit(mask[comma + 1]) || mask[comma + 1] == '-');
}

int MaskParameterType(const wxString& m, const wxString& k)
{
    if (StartsWithNumber(m))
        return PT_NUMBER;
    if (!m.empty() && m[0] == '*')
        return PT_FILE;
    if (m.Find('>') > 0) {
        if (m[0] != '_')
            return PT_LIST;
        // Any item after the first that starts with a number makes it a store-field-or-number
        // mask; an empty item ends the scan. Walked in place: this runs for every value written.
        int type = PT_STORE;
        const size_t len = m.length();
        size_t start = 0;
        for (;;) {
            const size_t comma = m.find(',', start);
            if (comma == wxString::npos || comma == start)
                break;
            start = comma + 1;
            if (start < len && (IsDigit(m[start]) ||
                                (m[start] == '-' && start + 1 < len && IsDigit(m[start + 1]))))
                type = PT_STORE_NUMBER;
        }
        return type;
    }
    return IsVarKey(k) ? PT_STORE : PT_TEXT;
}

bool MaskRange(const wxString& mask, long long* low, long long* high)
{
    const int tilde = RangeTilde(mask);
    if (tilde == wxNOT_FOUND)
        return false;
    if (low)
        *low = ReadWholeNumber(mask);
    if (high)
        *high = ReadWholeNumber(mask, (size_t)tilde + 1);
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
    if (p > 0)
        def = def.StartsWith("_") ? def.Left(p) : def.Mid(p + 1);
    if (def.StartsWith("*"))
        def.clear();
    return def;
}
