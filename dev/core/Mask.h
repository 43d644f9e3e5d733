// The parameter mask of a block kind, as the target file writes it: a number range "low~high", a
// file pattern "*.wav *.mp3", or a list of items "Label>value,..." whose labels write their blanks
// as "_". Every reader of masks (parameter types, block images, the grid, the editors, the value
// checks, the target file's defaults) goes through these functions.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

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

// Whether the mask's second item is a range (a digit or "-" right after the first ","), so that a
// store-field editor of this mask takes numbers too.
bool MaskOffersNumbers(const wxString& mask);

// The parameter type (ParamType) of a mask and key: a number mask ("5..." or "-5..."), a file mask
// ("*..."), a list (items with ">"; a first item starting with "_" makes it a store-field list,
// and any later item starting with a number a store-field-or-number list), else a store field
// when the key begins with "var", else text.
int MaskParameterType(const wxString& mask, const wxString& key);

// The number range of a mask "low~high": present when the mask holds "~" after its first
// character (a mask that begins with "~" has none). low is the whole number the mask begins with,
// high the one after the first "~", both by ReadWholeNumber's rules ("5~" gives the high bound 0).
// Without a range: false, and *low and *high are left alone.
bool MaskRange(const wxString& mask, long long* low, long long* high);

// The default a mask gives when the target names none: its first choice (the text before the
// first "," and "~"; of an item "Label>value" the value, of an item "_Label>value" the label),
// empty for a file mask.
wxString MaskDefault(const wxString& mask);
