// The target definition files: which targets a folder holds, what the user is told when the
// chosen one is not there, and reading one file: the value of a kind in its category section, the
// kind's own section, parameter-definition lines, and the target's system names.
//
// A target file ("<name>.zpd" in the target folder) is an INI file read through cfgKit; it holds
// everything the designer knows of a device, none of it is in the program:
//   [Settings]  Label (shown in the target choice), Transfer and Properties (the target's tools in
//               the program's folder; an empty Transfer exports to a folder), Boot (read, not
//               used), SysFunc (the system functions' names, separated by blanks), Shared (shared
//               parameters, as ParamBounds::CreateList reads them)
//   [Event] [Action] [Flow] [Store]  one key per block kind: Key=[caption]tooltip
//   [event:Key] ...  the kind's own section (the category in lower case, ":", the key): .syntax
//               (code template), .config, .event (head of the event function), .type ("single",
//               "boot"), and one line per parameter, Label=[key:mask@default]tooltip
// The mask gives the parameter's type and value range (Mask.h: "low~high", "*.wav", lists of
// "Label>value" items, "_" lists of store fields).
#pragma once

#include <wx/arrstr.h>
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

// The targets a folder holds: its "*.zpd" files (files only, no hidden ones, the pattern
// case-sensitive) in the order in which the folder lists them.
struct TargetList {
    bool folderExists = false;
    wxArrayString names;  // file names without folder and extension
    wxArrayString labels; // [Settings] Label of each file ("" when it has none)
};
TargetList ListTargets(const wxString& folder);

// The definition file of the target `name` in `folder`.
wxString TargetFilePath(const wxString& folder, const wxString& name);

// Whether the target `name` has its definition file in `folder` (never for the empty name).
bool TargetInstalled(const wxString& folder, const wxString& name);

// What the user is told when the target `name` is not installed (the empty name: none was
// chosen): which target is missing and where targets were looked for.
wxString MissingTargetText(const wxString& folder, const wxString& name, const TargetList& targets);

// The target's system names: the function names of [Settings] SysFunc, separated by blanks (runs
// of blanks count as one).
SystemNames ReadSystemNames(cfgKit& file);
