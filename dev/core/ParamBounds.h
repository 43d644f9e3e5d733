// Shared parameters of the target: a value set in one block goes to every block with a parameter
// of that name, optionally only among blocks whose selector parameter holds the same value. The
// last value per selector value is remembered to offer it as a default.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class Block;
class ToolInfo;

// One shared parameter.
class ParamBoundsItem
{
public:
    ParamBoundsItem* next = nullptr;
    wxString name;
    wxString selector;        // empty: shared among all blocks
    wxArrayString m_selvalue; // selector values with a remembered value
    wxArrayString m_defvalue; // the remembered value for the selector value at the same index
};

// The list of shared parameters; it owns its items. Names are compared exactly, selector values and
// the parameter labels of blocks ignoring case.
class ParamBounds
{
public:
    ParamBounds() = default;
    ~ParamBounds() { DeleteList(); }
    ParamBounds(const ParamBounds&) = delete;
    ParamBounds& operator=(const ParamBounds&) = delete;

    // Reads the "Shared" setting: entries separated by blanks, tabs or commas, each a name or
    // name "[" selector "]".
    bool CreateList(const wxString& setting);
    // Puts a new item at the front of the list.
    bool Insert(const wxString& name, const wxString& selector);
    bool Delete(const wxString& name);
    void DeleteList();
    ParamBoundsItem* GetPtr(const wxString& name) const;
    bool Find(const wxString& name, wxString* selector) const;
    bool IsSelector(const wxString& name) const;
    // The name of the n-th item (from 0, in list order) whose selector is `selector`.
    bool GetGlobal(const wxString& selector, int n, wxString* name) const;
    // Returned by value: the remembered value may change or go while the caller still holds it.
    wxString GetDefault(const wxString& name, const wxString& selvalue,
                        const wxString& fallback) const;
    bool SetDefault(const wxString& name, const wxString& selvalue, const wxString& value);
    // The value `block` holds for the first parameter of `tool` labelled `label`.
    wxString GetSelValue(const ToolInfo* tool, const Block* block, const wxString& label) const;
    // Sets the parameter labelled `name` to `value` in every block of the list and its nested
    // lists; with a selector, only in blocks whose selector parameter holds `selvalue`. The blocks
    // whose value this changed go to *changed when given (their pictures show the old value).
    void PropagateGlobal(Block* list, const wxString& name, const wxString& value,
                         const wxString& selector, const wxString& selvalue,
                         std::vector<Block*>* changed = nullptr) const;

    ParamBoundsItem* First() const { return m_first; }

private:
    ParamBoundsItem* m_first = nullptr;
};
