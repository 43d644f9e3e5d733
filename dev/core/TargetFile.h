// Reading the target definition file: the value of a kind in its category
// section, the kind's own section, parameter-definition lines, and the target's system names.
#pragma once

#include <wx/string.h>

class SystemNames;
class ToolInfo;
class cfgKit;

// A category-section value "[caption]tooltip": the caption (the lower-case key when the value
// gives none) and the tooltip.
void SplitKindValue(const wxString& key, const wxString& value, wxString* caption,
                    wxString* tooltip);

// A parameter-definition line "[key:mask@default]tooltip"; every part may be missing. Without a
// default, the default comes from the mask (MaskDefault).
void ParseParameterLine(const wxString& value, wxString* key, wxString* mask, wxString* def,
                        wxString* tooltip);

// Reads the kind's section (".syntax", ".config", ".event", ".type" and the parameter lines, in
// file order) into tool; stops at the first key without a name.
void ReadKindSection(cfgKit& file, const wxString& section, ToolInfo* tool);

// The target's system names: the function names of [Settings] SysFunc, separated by blanks (runs
// of blanks count as one).
SystemNames ReadSystemNames(cfgKit& file);
