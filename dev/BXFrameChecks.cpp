// Parameter checks: after every focus change and edit, the worksheet is checked and each block
// whose values cannot work gets a warning text (shown as a mark on the block). The checks never
// stop an action and show no dialog; they return how many problems they found.
#include "BXFrame.h"
#include "CodeGen.h"
#include "NumberText.h"

#include <wx/filefn.h>

#include <unordered_set>

namespace
{

const char* const kConflict = "Another event exists which conflicts with this one";
const char* const kEmpty = "The parameter must not be empty";
const char* const kFieldNeverSet = "The field for the file is never set";
const char* const kNoFile = "The referenced file does not exist";
const char* const kBadFieldName =
    "Invalid name for a store field (or \"variable\"\nonly letters, digits and \"_\" can be used)";
const char* const kNotNumberOrName = "Not a valid number, and not a valid name for a store field";

} // namespace

// The store fields of the worksheet, collected at most once per check: a file value that names
// no file but could be a field is compared with them.
struct BXFrame::StoreFieldsOnce {
    explicit StoreFieldsOnce(const Block* worksheet) : root(worksheet) {}

    const Block* root;
    bool collected = false;
    std::unordered_set<std::wstring> names;

    bool Has(const wxString& value)
    {
        if (!collected) {
            wxArrayString list;
            root->CollectVariables(&list);
            for (const wxString& n : list)
                names.insert(n.ToStdWstring());
            collected = true;
        }
        // The exact spelling counts: the compiler tells fields apart by case.
        return names.count(value.ToStdWstring()) != 0;
    }
};

int BXFrame::CheckAllBlocks()
{
    int count = 0;
    std::unordered_set<std::wstring> keys;
    for (Block* b = BlockRoot.m_next; b; b = b->m_next) {
        std::wstring key;
        AppendWholeNumber(key, b->GetId());
        for (const wxString& v : b->m_params) {
            key += L'\t';
            key += v.ToStdWstring();
        }
        // The first of two equal events stays unmarked; every later one is marked.
        if (!keys.insert(key).second) {
            b->SetErrorString(kConflict);
            ++count;
        }
    }
    StoreFieldsOnce fields(&BlockRoot);
    for (Block* b = BlockRoot.m_next; b; b = b->m_next)
        if (b->m_childroot && b->m_childroot->m_next)
            count += CheckBlockParameters(b->m_childroot, fields);
    return count;
}

int BXFrame::CheckBlockParameters(Block* head)
{
    StoreFieldsOnce fields(&BlockRoot);
    return CheckBlockParameters(head, fields);
}

int BXFrame::CheckBlockParameters(Block* head, StoreFieldsOnce& fields)
{
    int count = 0;
    if (!head)
        return 0;
    for (Block* b = head->m_next; b; b = b->m_next) {
        const ToolInfo* tool = b->m_tool;
        wxCHECK_MSG(tool != nullptr, count, "tool != __null");
        const size_t n = std::min(b->m_params.GetCount(), (size_t)tool->ParameterCount());
        for (size_t i = 0; i < n; ++i) {
            const wxString& value = b->m_params[i];
            const int type = tool->ParameterType((int)i);
            if (value.empty()) {
                if (type != PT_TEXT) {
                    b->SetErrorString(kEmpty);
                    ++count;
                }
                continue;
            }
            switch (type) {
            case PT_FILE:
                if (wxFileExists(value))
                    break;
                if (IsValidVarName(value)) {
                    if (!fields.Has(value)) {
                        b->SetErrorString(kFieldNeverSet);
                        ++count;
                    }
                } else {
                    b->SetErrorString(kNoFile);
                    ++count;
                }
                break;
            case PT_STORE:
                if (IsVarKey(tool->pkey[i]) && !IsValidVarName(value)) {
                    b->SetErrorString(kBadFieldName);
                    ++count;
                }
                break;
            case PT_STORE_NUMBER:
                if (!IsNumberText(value) && !IsValidVarName(value)) {
                    b->SetErrorString(kNotNumberOrName);
                    ++count;
                }
                break;
            default:
                break;
            }
        }
        if (b->m_childroot && b->m_childroot->m_next)
            count += CheckBlockParameters(b->m_childroot, fields);
    }
    return count;
}
