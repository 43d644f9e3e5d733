#include "ParamChecks.h"

#include "Blocks.h"
#include "CodeGen.h"
#include "FileExistsCache.h"
#include "NumberText.h"

#include <wx/debug.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// Made once: a message is set on every failing block in every check.
const wxString kConflict = "Another event exists which conflicts with this one";
const wxString kEmpty = "The parameter must not be empty";
const wxString kFieldNeverSet = "The field for the file is never set";
const wxString kNoFile = "The referenced file does not exist";
const wxString kBadFieldName =
    "Invalid name for a store field (or \"variable\"\nonly letters, digits and \"_\" can be used)";
const wxString kNotNumberOrName = "Not a valid number, and not a valid name for a store field";

// What one check learns once and uses for every block: the parameter types of each kind and the
// store fields of the worksheet (collected only when a file value could name one).
struct CheckRound {
    CheckRound(const Block* worksheet, FileExistsCache& fileCache, const SystemNames& names)
        : root(worksheet), files(fileCache), system(names)
    {
        files.NewRound();
    }

    struct ParamKind {
        int type;
        bool varKey; // a store-field parameter whose key begins with "var": a valid name only
        const ParamMask* mask; // the kind's, for the numbers a store-field-or-number value takes
    };

    // The parameter types of a kind, worked out once per check.
    const std::vector<ParamKind>& Types(const ToolInfo* tool)
    {
        std::vector<ParamKind>& types = kinds[tool];
        if (types.empty() && tool->ParameterCount() > 0) {
            for (int i = 0; i < tool->ParameterCount(); ++i) {
                const int type = tool->ParameterType(i);
                const bool var =
                    type == PT_STORE && i < (int)tool->pkey.GetCount() && IsVarKey(tool->pkey[i]);
                types.push_back(ParamKind{type, var, &tool->Mask(i)});
            }
        }
        return types;
    }

    bool HasStoreField(const wxString& value)
    {
        if (!collected) {
            if (root)
                root->CollectVariables(&list, system);
            for (const wxString& n : list)
                fields.insert(std::wstring_view(n.wx_str(), n.length()));
            collected = true;
        }
        // The exact spelling counts: the compiler tells fields apart by case.
        return fields.count(std::wstring_view(value.wx_str(), value.length())) != 0;
    }

    const Block* root;
    FileExistsCache& files; // the caller's, kept from check to check
    const SystemNames& system;
    bool collected = false;
    wxArrayString list;                           // the store fields, owning the texts of:
    std::unordered_set<std::wstring_view> fields; // the same, to look up
    std::unordered_map<const ToolInfo*, std::vector<ParamKind>> kinds;
};

int CheckList(Block* head, CheckRound& round)
{
    int count = 0;
    if (!head)
        return 0;
    for (Block* b = head->m_next; b; b = b->m_next) {
        const ToolInfo* tool = b->m_tool;
        wxCHECK_MSG(tool != nullptr, count, "tool != nullptr");
        const auto& types = round.Types(tool);
        const size_t n = std::min(b->m_params.GetCount(), types.size());
        size_t i = 0;
        for (auto it = b->m_params.begin(); i < n; ++it, ++i) {
            const bool varKey = types[i].varKey;
            const int type = types[i].type;
            const ParamMask& mask = *types[i].mask;
            if (it.View().empty()) {
                if (type != PT_TEXT) {
                    b->SetErrorString(kEmpty);
                    ++count;
                }
                continue;
            }
            // Only the kinds of value that are looked at further are copied out of the block.
            if (type != PT_FILE && type != PT_STORE && type != PT_STORE_NUMBER)
                continue;
            const wxString value = *it;
            switch (type) {
            case PT_FILE:
                if (round.files.Exists(value))
                    break;
                if (IsValidVarName(value)) {
                    if (!round.HasStoreField(value)) {
                        b->SetErrorString(kFieldNeverSet);
                        ++count;
                    }
                } else {
                    b->SetErrorString(kNoFile);
                    ++count;
                }
                break;
            case PT_STORE:
                if (varKey && !IsValidVarName(value)) {
                    b->SetErrorString(kBadFieldName);
                    ++count;
                }
                break;
            case PT_STORE_NUMBER:
                // A number must lie in the mask's range, as the grid and the editor demand.
                if (!IsValidValue(value, PT_STORE_NUMBER, mask)) {
                    b->SetErrorString(kNotNumberOrName);
                    ++count;
                }
                break;
            default:
                break;
            }
        }
        if (b->m_childroot && b->m_childroot->m_next)
            count += CheckList(b->m_childroot, round);
    }
    return count;
}

} // namespace

int CheckWorksheet(Block* head, FileExistsCache& files, const SystemNames& system)
{
    wxCHECK_MSG(head != nullptr, 0, "head != nullptr");
    int count = 0;
    std::unordered_set<std::wstring> keys;
    for (Block* b = head->m_next; b; b = b->m_next) {
        std::wstring key;
        AppendWholeNumber(key, b->GetId());
        for (auto it = b->m_params.begin(); it != b->m_params.end(); ++it) {
            key += L'\t';
            key += it.View();
        }
        // The first of two equal events stays unmarked; every later one is marked.
        if (!keys.insert(key).second) {
            b->SetErrorString(kConflict);
            ++count;
        }
    }
    CheckRound round(head, files, system);
    for (Block* b = head->m_next; b; b = b->m_next)
        if (b->m_childroot && b->m_childroot->m_next)
            count += CheckList(b->m_childroot, round);
    return count;
}

int CheckBlockList(const Block* head, Block* list, FileExistsCache& files,
                   const SystemNames& system)
{
    CheckRound round(head, files, system);
    return CheckList(list, round);
}
