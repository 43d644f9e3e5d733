/*
 * A singly linked list of name and selector pairs. CreateList cuts a setting at blanks and commas
 * and inserts each entry at the head, Find walks the list from the head, and DeleteList, which the
 * destructor also runs, frees every node.
 */
#include "ParamBounds.h"

#include <wx/tokenzr.h>

bool ParamBounds::CreateList(const wxString& setting)
{
    wxStringTokenizer entries(setting, " \t,", wxTOKEN_STRTOK);
    while (entries.HasMoreTokens()) {
        const wxString e = entries.GetNextToken();
        // With no '[' or one at the very start, the whole entry is the name; "gain[lo]x" gives
        // name "gain" and selector "lo".
        const int open = e.Find('[');
        if (open <= 0)
            Insert(e, wxString());
        else
            Insert(e.Left(open), e.Mid(open + 1).BeforeFirst(']'));
    }
    return true;
}

bool ParamBounds::Insert(const wxString& name, const wxString& selector)
{
    auto* item = new ParamBoundsItem;
    item->name = name;
    item->selector = selector;
    // Later entries come first, so Find returns the last inserted of several equal names.
    item->next = m_first;
    m_first = item;
    return true;
}

void ParamBounds::DeleteList()
{
    while (ParamBoundsItem* item = m_first) {
        m_first = item->next;
        delete item;
    }
}

bool ParamBounds::Find(const wxString& name, wxString* selector) const
{
    for (ParamBoundsItem* item = m_first; item; item = item->next)
        if (item->name == name) {
            if (selector)
                *selector = item->selector;
            return true;
        }
    return false;
}
