/*
 * Keeps the shared parameters as a singly linked list that it owns, each new item put at the
 * front, so the list runs newest first. CreateList splits the setting into entries and inserts
 * each one, which leaves the setting's last entry at the head. GetPtr, Find and Delete act on the
 * first item with a name, and GetGlobal counts in that same order. Each item pairs selector values
 * with remembered values in two arrays, which SetDefault keeps the same length and GetDefault
 * reads. PropagateGlobal finds parameter labels through LabelIndex and writes a value into the
 * blocks of a list and its nested lists.
 */
#include "ParamBounds.h"

#include "Blocks.h"

#include <wx/debug.h>

namespace
{

// Index of the first parameter of the kind labelled `label`, ignoring case; -1 when none.
int LabelIndex(const ToolInfo* tool, const wxString& label)
{
    // Only labels are searched, and a kind with two equal labels answers with the lower index.
    for (size_t n = 0; n < tool->plabel.GetCount(); ++n)
        if (tool->plabel[n].IsSameAs(label, false))
            return (int)n;
    return -1;
}

bool IsSeparator(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == ',';
}

} // namespace

bool ParamBounds::CreateList(const wxString& setting)
{
    const size_t len = setting.length();
    size_t pos = 0;
    while (pos < len) {
        // Runs of separators are skipped, so "a,, b" gives two entries and a setting of separators
        // alone gives none.
        while (pos < len && IsSeparator(setting[pos]))
            ++pos;
        const size_t start = pos;
        // Blanks split entries even inside brackets, so "vol[a b]" gives the entries "vol[a" and
        // "b]".
        while (pos < len && !IsSeparator(setting[pos]))
            ++pos;
        // Reached only when separators run to the end of the text; the outer loop then stops.
        if (pos == start)
            continue;
        const wxString entry = setting.substr(start, pos - start);
        const int open = entry.Find('[');
        if (open <= 0) {
            // No selector, or an entry that begins with "[": the whole entry is the name.
            Insert(entry, wxString());
            continue;
        }
        const wxString rest = entry.Mid(open + 1);
        // Examples: "vol[ch]" gives the name vol and the selector ch; "vol[ch" takes everything
        // after "[" as the selector; any text after "]" is dropped.
        const int close = rest.Find(']');
        Insert(entry.Left(open), close == wxNOT_FOUND ? rest : rest.Left(close));
    }
    return true;
}

bool ParamBounds::Insert(const wxString& name, const wxString& selector)
{
    // Names are not checked for duplicates, so a second insert of a name hides the first one from
    // GetPtr until it is deleted.
    auto* item = new ParamBoundsItem;
    item->name = name;
    item->selector = selector;
    item->next = m_first;
    m_first = item;
    return true;
}

bool ParamBounds::Delete(const wxString& name)
{
    // Walking the link pointers lets the head and inner items be unlinked the same way; only the
    // first item with the name goes.
    for (ParamBoundsItem** link = &m_first; *link; link = &(*link)->next) {
        if ((*link)->name == name) {
            ParamBoundsItem* item = *link;
            *link = item->next;
            delete item;
            return true;
        }
    }
    return false;
}

void ParamBounds::DeleteList()
{
    // m_first ends null, so CreateList can fill the list again.
    while (ParamBoundsItem* item = m_first) {
        m_first = item->next;
        delete item;
    }
}

ParamBoundsItem* ParamBounds::GetPtr(const wxString& name) const
{
    for (ParamBoundsItem* item = m_first; item; item = item->next)
        if (item->name == name)
            return item;
    return nullptr;
}

bool ParamBounds::Find(const wxString& name, wxString* selector) const
{
    const ParamBoundsItem* item = GetPtr(name);
    if (!item)
        return false;
    if (selector)
        *selector = item->selector;
    return true;
}

bool ParamBounds::IsSelector(const wxString& name) const
{
    // Selectors compare exactly, and an empty name matches any item shared among all blocks.
    for (const ParamBoundsItem* item = m_first; item; item = item->next)
        if (item->selector == name)
            return true;
    return false;
}

bool ParamBounds::GetGlobal(const wxString& selector, int n, wxString* name) const
{
    // Without a place to write the name the call fails at once; a negative n never matches and
    // also gives false.
    wxCHECK_MSG(name != nullptr, false, "name != nullptr");
    int count = 0;
    for (const ParamBoundsItem* item = m_first; item; item = item->next) {
        if (item->selector != selector)
            continue;
        if (count++ == n) {
            *name = item->name;
            return true;
        }
    }
    return false;
}

wxString ParamBounds::GetDefault(const wxString& name, const wxString& selvalue,
                                 const wxString& fallback) const
{
    const ParamBoundsItem* item = GetPtr(name);
    if (!item)
        return fallback;
    wxASSERT(item->m_selvalue.Count() == item->m_defvalue.Count());
    // Selector values match ignoring case, so "Left" finds a value remembered under "left".
    const int at = item->m_selvalue.Index(selvalue, false);
    if (at == wxNOT_FOUND || at >= (int)item->m_defvalue.GetCount())
        return fallback;
    return item->m_defvalue[at];
}

bool ParamBounds::SetDefault(const wxString& name, const wxString& selvalue, const wxString& value)
{
    ParamBoundsItem* item = GetPtr(name);
    if (!item)
        return false;
    const int at = item->m_selvalue.Index(selvalue, false);
    // A matched entry keeps its first spelling of the selector value and only its value changes;
    // otherwise the pair is appended at the same index of both arrays.
    if (at != wxNOT_FOUND && at < (int)item->m_defvalue.GetCount()) {
        item->m_defvalue[at] = value;
    } else {
        item->m_selvalue.Add(selvalue);
        item->m_defvalue.Add(value);
    }
    wxASSERT(item->m_selvalue.Count() == item->m_defvalue.Count());
    return true;
}

wxString ParamBounds::GetSelValue(const ToolInfo* tool, const Block* block,
                                  const wxString& label) const
{
    if (!tool || !block)
        return wxString();
    const int at = LabelIndex(tool, label);
    // A kind without that label gives the empty text, the same as a missing tool or block.
    return at < 0 ? wxString() : block->GetParameter((unsigned)at);
}

void ParamBounds::PropagateGlobal(Block* list, const wxString& name, const wxString& value,
                                  const wxString& selector, const wxString& selvalue,
                                  std::vector<Block*>* changed) const
{
    // The walk starts at list itself, so a head node passed in is visited, but since it has no
    // kind only its m_next and m_childroot are followed.
    for (Block* b = list; b; b = b->m_next) {
        // Head nodes carry no kind and no values.
        if (const ToolInfo* tool = b->m_tool) {
            const int at = LabelIndex(tool, name);
            if (at >= 0) {
                bool set = selector.empty();
                // A block whose kind has no parameter with the selector's label is left alone.
                if (!set) {
                    const int sel = LabelIndex(tool, selector);
                    set = sel >= 0 && b->GetParameter((unsigned)sel).IsSameAs(selvalue, false);
                }
                if (set) {
                    // SetParameter runs even when the value is equal; only a real change puts the
                    // block in *changed.
                    const bool differs = b->GetParameter((unsigned)at) != value;
                    b->SetParameter((unsigned)at, value);
                    if (differs && changed)
                        changed->push_back(b);
                }
            }
        }
        if (b->m_childroot)
            PropagateGlobal(b->m_childroot, name, value, selector, selvalue, changed);
    }
}
