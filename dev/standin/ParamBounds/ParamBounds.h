// Stand-in for the shared-parameter list until the real one lands: creating and emptying only.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class ParamBoundsItem
{
public:
    ParamBoundsItem* next = nullptr;
    wxString name;
    wxString selector;
    wxArrayString m_selvalue;
    wxArrayString m_defvalue;
};

class ParamBounds
{
public:
    ParamBounds() = default;
    ~ParamBounds() { DeleteList(); }
    ParamBounds(const ParamBounds&) = delete;
    ParamBounds& operator=(const ParamBounds&) = delete;

    bool CreateList(const wxString& setting);
    bool Insert(const wxString& name, const wxString& selector);
    void DeleteList();
    bool Find(const wxString& name, wxString* selector) const;

    ParamBoundsItem* m_first = nullptr;
};
