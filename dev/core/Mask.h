// The parameter mask of a block kind, as the target file writes it: a number mask "low~high", a
// file pattern "*.wav *.mp3", or a list of items "Label>value,..." whose labels write their blanks
// as "_". A mask is read once into a ParamMask, and every reader of masks (parameter types, block
// images, the grid, the editors, the value checks, the worksheet's checks, the generator) reads
// that, so that they cannot disagree about what a mask allows.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// What a mask says. Its form, by the first rule that applies:
//  - Number: it begins with a digit, or with "-" and a digit;
//  - File: it begins with "*";
//  - List: it holds ">" after its first character and does not begin with "_";
//  - Store (a store-field list): it begins with "_" and holds ">" after its first character.
//    Its number item is the first item after the first one that begins with a digit, or with
//    "-" and a digit (a lone sign or "-x" is no number); an empty item ends the search. With a
//    number item the form is StoreOrNumber: a store field, or a number.
//  - None: anything else (the empty mask too); the parameter's key decides its type.
// The numbers a mask takes are ranged by "low~high" with "~" after the first character of the
// number mask, or of the number item of a store mask: low is the number that text begins with,
// high the one after the "~" (MaskRange). Without "~" any number is taken.
class ParamMask
{
public:
    enum Form { None, Number, File, List, Store, StoreOrNumber };

    ParamMask() = default; // the empty mask
    explicit ParamMask(const wxString& text);

    const wxString& Text() const { return m_text; }
    Form GetForm() const { return m_form; }
    // The parameter type (ParamType) of a parameter with this mask and key: the form's type, and
    // for a mask without a form a store field when the key begins with "var", else text.
    int Type(const wxString& key) const;
    // The items, split at every ",", empty items kept; an empty mask has none.
    const wxArrayString& Items() const { return m_items; }
    // Whether a value may be a number: a number mask, or a store mask with a number item.
    bool TakesNumbers() const { return m_form == Number || m_form == StoreOrNumber; }
    // Whether the numbers taken are held to a range, and the range.
    bool Ranged() const { return m_ranged; }
    long long Low() const { return m_low; }
    long long High() const { return m_high; }
    // A number within the range; any number when the mask has none.
    bool InRange(long long number) const
    {
        return !m_ranged || (m_low <= number && number <= m_high);
    }

private:
    wxString m_text;
    wxArrayString m_items;
    Form m_form = None;
    bool m_ranged = false;
    long long m_low = 0;
    long long m_high = 0;
};

// The mask's items, split at every ",", empty items kept; an empty mask has none.
wxArrayString MaskItems(const wxString& mask);

// The label of an item as lists show it: the text before ">" (the whole item without one), each
// "_" shown as a blank.
wxString MaskItemLabel(const wxString& item);

// The label of an item as store-field lists offer it: MaskItemLabel without trailing blanks. A
// label left empty (the item "_>0" of a store mask) is no entry of such a list.
wxString MaskStoreLabel(const wxString& item);

// A label picked from a list, written as the target names it: each blank as "_".
wxString MaskLabelName(const wxString& label);

// The value text of an item: what follows its first ">" (empty without one).
wxString MaskItemValue(const wxString& item);

// The number of an item: the whole number its value text starts with (ReadWholeNumber's rules);
// 0 for an item without ">".
long long MaskItemNumber(const wxString& item);

// The range one number text writes ("low~high", the whole of a number mask or the number item
// of a store mask): present when the text holds "~" after its first character (a text that
// begins with "~" has none). low is the whole number the text begins with, high the one after
// the first "~", both by ReadWholeNumber's rules ("5~" gives the high bound 0). Without a range:
// false, and *low and *high are left alone. Readers of a whole mask take its range from
// ParamMask, which knows which text of the mask writes it.
bool MaskRange(const wxString& text, long long* low, long long* high);

// The default a mask gives when the target names none: its first choice (the text before the
// first "," and "~"; of an item "Label>value" the value, of an item "_Label>value" the label),
// empty for a file mask.
wxString MaskDefault(const wxString& mask);
