/*
 * Reads target definition files through cfgKit: lists the "*.zpd" targets of a folder with their
 * labels, builds the text shown when a chosen target is missing, and fills a ToolInfo from a
 * kind's own section. ReadKindSection hands each parameter line to ParseParameterLine and appends
 * the parts to the tool's arrays. SplitKindValue and ReadSystemNames each read one value.
 */
#include "TargetFile.h"

#include "Blocks.h"
#include "Mask.h"
#include "cfgKit.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/tokenzr.h>

void SplitKindValue(const wxString& key, const wxString& value, wxString* caption,
                    wxString* tooltip)
{
    *tooltip = value;
    *caption = key.Lower();
    // Example: "[Wait]Pauses" gives close 5, so the caption is "Wait" and the tooltip is "Pauses";
    // "[]Pauses" keeps the lower-case key as the caption.
    const int close = value.Find(']');
    if (value.StartsWith("[") && close != wxNOT_FOUND) {
        const wxString text = value.Mid(1, close - 1);
        if (!text.empty())
            *caption = text;
        *tooltip = value.Mid(close + 1);
    }
}

void ParseParameterLine(const wxString& v, wxString* key, wxString* mask, wxString* def,
                        wxString* tooltip)
{
    key->clear();
    mask->clear();
    def->clear();
    *tooltip = v;
    const int close = v.Find(']');
    // Without a "]" after the first character, the whole line stays the tooltip and key, mask and
    // default stay empty.
    if (close <= 0)
        return;
    wxString head = v.Left(close);
    *tooltip = v.Mid(close + 1);
    if (head.StartsWith("["))
        head.erase(0, 1);
    const int colon = head.Find(':');
    // A colon at the very start does not separate, so the whole head becomes the key.
    if (colon > 0) {
        *key = head.Left(colon);
        *mask = head.Mid(colon + 1);
    } else {
        *key = head;
    }
    // Example: "[vol:0~10@5]Volume" gives key "vol", mask "0~10", default "5" and tooltip
    // "Volume".
    const int at = mask->Find('@');
    if (at > 0) {
        *def = mask->Mid(at + 1);
        mask->Truncate(at);
        return;
    }
    *def = MaskDefault(*mask);
}

void ReadKindSection(cfgKit& file, const wxString& section, ToolInfo* tool)
{
    wxCHECK_RET(tool, "no kind to fill");
    // Keys are read by index until cfgKit returns an empty name.
    for (int i = 0;; i++) {
        const wxString name = file.getkey(section, i);
        if (name.empty())
            break;
        const wxString v = file.gets(section, name, "");
        // Dot keys match in any case, and unknown dot keys are ignored.
        if (name.CmpNoCase(".syntax") == 0) {
            tool->syntax = v;
        } else if (name.CmpNoCase(".config") == 0) {
            tool->config = v;
        } else if (name.CmpNoCase(".event") == 0) {
            tool->eventheader = v;
        } else if (name.CmpNoCase(".type") == 0) {
            wxStringTokenizer words(v, " ", wxTOKEN_STRTOK);
            while (words.HasMoreTokens()) {
                const wxString w = words.GetNextToken();
                // "boot" also sets TOOL_SINGLE.
                if (w.CmpNoCase("single") == 0)
                    tool->flags |= TOOL_SINGLE;
                else if (w.CmpNoCase("boot") == 0)
                    tool->flags |= TOOL_SINGLE | TOOL_BOOT;
            }
        } else if (!name.StartsWith(".")) {
            wxString key, mask, def, tip;
            ParseParameterLine(v, &key, &mask, &def, &tip);
            // The five arrays stay parallel, one entry per parameter; WriteRecord writes as many
            // values as plabel holds.
            tool->plabel.Add(name);
            tool->ptooltip.Add(tip);
            tool->pmask.Add(mask);
            tool->pkey.Add(key);
            tool->pdefault.Add(def);
        }
    }
}

TargetList ListTargets(const wxString& folder)
{
    TargetList list;
    // An empty folder name counts as a folder that does not exist.
    list.folderExists = !folder.empty() && wxDirExists(folder);
    if (!list.folderExists)
        return list;
    wxDir dir(folder);
    wxString file;
    // A folder that cannot be opened yields no targets while folderExists stays true.
    bool more = dir.IsOpened() && dir.GetFirst(&file, "*.zpd", wxDIR_FILES);
    while (more) {
        cfgKit target(folder + "/" + file);
        list.labels.Add(target.gets("Settings", "Label", ""));
        // names and labels gain one entry each per file, so the same index matches them.
        list.names.Add(file.BeforeLast('.'));
        more = dir.GetNext(&file);
    }
    return list;
}

wxString TargetFilePath(const wxString& folder, const wxString& name)
{
    return folder + "/" + name + ".zpd";
}

bool TargetInstalled(const wxString& folder, const wxString& name)
{
    return !name.empty() && wxFileExists(TargetFilePath(folder, name));
}

wxString MissingTargetText(const wxString& folder, const wxString& name, const TargetList& targets)
{
    // An empty name gets this text only when targets exist; otherwise it is reported as nothing
    // installed.
    if (name.empty() && !targets.names.IsEmpty())
        return "No target is selected.\nThe choice of target is offered again at the next start.";
    wxString text = name.empty() ? wxString("No target is installed.")
                                 : wxString::Format("The target \"%s\" is not installed.", name);
    text += "\nTargets are looked for in the folder\n" + folder + "\n";
    if (!targets.folderExists)
        text += "which does not exist.";
    else if (targets.names.IsEmpty())
        text += "which holds no target definition file (*.zpd).";
    else
        text += wxString::Format("which holds no file \"%s.zpd\".", name);
    return text;
}

SystemNames ReadSystemNames(cfgKit& file)
{
    SystemNames names;
    wxStringTokenizer words(file.gets("Settings", "SysFunc", ""), " ", wxTOKEN_STRTOK);
    while (words.HasMoreTokens())
        names.AddSystemFunction(words.GetNextToken());
    return names;
}
