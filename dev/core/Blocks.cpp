/*
 * Holds the block kinds, the names of the target system and the tree of blocks a worksheet is made
 * of. Kinds form a singly linked list behind a head node that holds no kind of its own. Keys are
 * matched ignoring case and the leading hidden or required mark. Blocks form sibling lists linked
 * by m_next, and each list starts at an empty head block. A block's children hang from
 * m_childroot, which is such a head, and each child points back to the owning block through
 * m_parent. Collecting store fields and files walks siblings in order and descends into each child
 * list as it is met.
 */
#include "Blocks.h"

#include "CodeGen.h"
#include "MurmurHash3.h"
#include "NumberText.h"
#include "WorksheetLayout.h"

#include <wx/bitmap.h>
#include <wx/debug.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

// Names compared on every paint and generation pass: built once, so that no call makes a string
// from a literal first.
const wxString NameVar = "var", NameEvent = "event", NameAction = "action", NameFlow = "flow",
               NameStore = "store", NameElse = "else", NameIf = "if";

// The length test rejects texts of different lengths before the case-folding comparison runs.
bool SameName(const wxString& text, const wxString& name)
{
    return text.length() == name.length() && text.IsSameAs(name, false);
}

// Whether `count` characters at a equal those at b, case folded as IsSameAs(..., false) folds
// them. Compares in place: keys are matched for every value generated.
bool SameFolded(const wchar_t* a, const wchar_t* b, size_t count)
{
    // Characters are lowered only when they differ as they stand, so equal text never reaches
    // towlower. Both buffers must hold at least count characters.
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i] && towlower(a[i]) != towlower(b[i]))
            return false;
    return true;
}

// The same for `count` characters of text from `from` and those of name from 0.
bool SameFolded(const wxString& text, size_t from, const wxString& name, size_t count)
{
    return SameFolded(text.wc_str() + from, name.wc_str(), count);
}

// Where a key starts once its hidden or required mark is skipped, as CleanKey drops it.
size_t KeyStart(const wxString& key)
{
    // A lone "*" or "!" is a key in itself, so the mark is skipped only when more follows: "*var"
    // gives 1, "*" gives 0.
    return key.length() > 1 && (key[0] == '*' || key[0] == '!') ? 1 : 0;
}

// These count as system names on every target, next to the target's own functions.
const wxString syssymbols[] = {"false", "true"};

// Image texts longer than 12 characters are cut to 10 and an ellipsis.
wxString ShortenForImage(const wxString& s)
{
    // For example, "abcdefghijklm" (13 characters) becomes "abcdefghij...", while a text of
    // exactly 12 characters is kept whole.
    if (s.length() > 12)
        return s.Left(10) + "...";
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Block kinds

int KindIdentifier(const wxString& category, const wxString& key)
{
    // Only the low 14 bits of the hash are kept and bit 14 is set, so every identifier lies
    // between 0x4000 and 0x7FFF.
    const std::string utf8 = (category + ":" + key).utf8_string();
    uint32_t h = 0;
    MurmurHash3_x86_32(utf8.data(), (int)utf8.size(), 0, &h);
    return (int)((h & 0x3FFF) | 0x4000);
}

wxString CleanKey(const wxString& text)
{
    if (text.length() > 1 && (text[0] == '*' || text[0] == '!'))
        return text.Mid(1);
    return text;
}

bool IsVarKey(const wxString& key)
{
    // This is a prefix test after the mark: "*Variable" and "VAR" qualify, while "va" does not.
    const size_t from = KeyStart(key);
    return key.length() - from >= NameVar.length() &&
           SameFolded(key, from, NameVar, NameVar.length());
}

ToolInfo* ToolInfo::Find(int wanted) const
{
    for (ToolInfo* t = next; t; t = t->next)
        if (t->id == wanted)
            return t;
    return nullptr;
}

// The whole key after its mark must equal name ignoring case; the first such parameter wins, and
// -1 means none.
int ToolInfo::ParameterIndex(const wxString& name) const
{
    for (size_t n = 0; n < pkey.GetCount(); ++n) {
        const wxString& key = pkey[n];
        const size_t from = KeyStart(key);
        if (key.length() - from == name.length() && SameFolded(key, from, name, name.length()))
            return (int)n;
    }
    return -1;
}

// Parsed masks are cached per index in m_masks. The cache is resized when the number of masks
// changes, and an entry is parsed again when its text no longer matches pmask. The reference
// returned stays valid until the next resize. A bad index gets a shared empty mask.
const ParamMask& ToolInfo::Mask(int index) const
{
    static const ParamMask none;
    wxCHECK_MSG(index >= 0 && index < (int)pmask.Count(), none,
                "index >= 0 && index < (int)pmask.Count()");
    if (m_masks.size() != pmask.GetCount())
        m_masks.resize(pmask.GetCount());
    ParamMask& mask = m_masks[(size_t)index];
    if (mask.Text() != pmask[index])
        mask = ParamMask(pmask[index]);
    return mask;
}

int ToolInfo::ParameterType(int index) const
{
    wxCHECK_MSG(index >= 0 && index < (int)pmask.Count(), PT_TEXT,
                "index >= 0 && index < (int)pmask.Count()");
    static const wxString none;
    // A mask may outnumber the keys; a parameter without a key is typed with an empty key.
    return Mask(index).Type(index < (int)pkey.GetCount() ? pkey[index] : none);
}

wxString ToolInfo::ValueAlias(int index, const wxString& value, wxArrayString* names) const
{
    wxUnusedVar(names);
    wxCHECK_MSG(index >= 0 && index < (int)pmask.Count(), value,
                "index >= 0 && index < (int)pmask.Count()");
    switch (ParameterType(index)) {
    // A list value is shown by its item's label. A value that does not read wholly as a number, or
    // that matches no item, is shown unchanged.
    case PT_LIST: {
        long long number = 0;
        if (!ReadsWhollyAsNumber(value, &number))
            return value;
        for (const wxString& item : Mask(index).Items()) {
            if (MaskItemNumber(item) != number)
                continue;
            // A label of one "_" is no label at all: the image shows nothing.
            if (item.BeforeFirst('>') == "_")
                return wxString();
            return MaskItemLabel(item);
        }
        return value;
    }
    case PT_STORE:
    case PT_STORE_NUMBER:
        return value;
    // Directories are stripped for both separators, and then everything from the first dot:
    // "C:\snd\beep.low.wav" shows as "beep". A name starting with "*" shows nothing.
    case PT_FILE: {
        wxString name = value.AfterLast('/');
        name = name.AfterLast('\\');
        name = name.BeforeFirst('.');
        if (name.StartsWith("*"))
            return wxString();
        return ShortenForImage(name);
    }
    default:
        return ShortenForImage(value);
    }
}

bool ToolInfo::IsEvent() const
{
    return SameName(category, NameEvent);
}
bool ToolInfo::IsFlow() const
{
    return SameName(category, NameFlow);
}
bool ToolInfo::IsElse() const
{
    return IsFlow() && SameName(key, NameElse);
}

// The head node itself is kept and only the kinds after it are freed, together with their three
// images.
void DeleteToolList(ToolInfo* head)
{
    wxCHECK_RET(head != nullptr, "head != nullptr");
    while (ToolInfo* tool = head->next) {
        head->next = tool->next;
        delete tool->paletteimage;
        delete tool->image;
        delete tool->image2;
        delete tool;
    }
}

void SystemNames::AddSystemFunction(const wxString& name)
{
    SystemFuncs.Add(name);
}

namespace
{

// The names of the system are told apart without regard to case.
bool SameIgnoringCase(const wxString& known, std::wstring_view name)
{
    return known.length() == name.size() && SameFolded(known.wc_str(), name.data(), name.size());
}

} // namespace

bool SystemNames::IsSystemFunction(std::wstring_view name) const
{
    for (const wxString& f : SystemFuncs)
        if (SameIgnoringCase(f, name))
            return true;
    return false;
}

bool SystemNames::IsSystemFunction(const wxString& name) const
{
    return IsSystemFunction(std::wstring_view(name.wc_str(), name.length()));
}

bool SystemNames::IsSystemSymbol(std::wstring_view name) const
{
    if (IsSystemFunction(name))
        return true;
    for (const wxString& s : syssymbols)
        if (SameIgnoringCase(s, name))
            return true;
    return false;
}

bool SystemNames::IsSystemSymbol(const wxString& name) const
{
    return IsSystemSymbol(std::wstring_view(name.wc_str(), name.length()));
}

// ---------------------------------------------------------------------------------------------
// Block tree

Block::Block(const wxPoint& pos, ToolInfo* tool, bool showerror)
    : m_pos(pos), m_tool(tool), m_showerror(showerror)
{
}

// Only the child tree is freed here; the siblings belong to the list this block sits in.
Block::~Block()
{
    if (m_childroot) {
        m_childroot->DeleteTree();
        delete m_childroot;
    }
    delete m_bitmap;
}

// The block goes directly after this one, and the former successor now follows it.
bool Block::Insert(Block* block, Block* parent)
{
    wxCHECK_MSG(block != nullptr, false, "block != nullptr");
    block->m_parent = parent;
    block->m_next = m_next;
    m_next = block;
    return true;
}

// Appending walks to the end of the list, so its cost grows with the list's length.
bool Block::Append(Block* block, Block* parent)
{
    Block* last = this;
    while (last->m_next)
        last = last->m_next;
    return last->Insert(block, parent);
}

void Block::AppendChild(Block* child)
{
    // The head of the child list is made on the first child.
    if (!m_childroot)
        m_childroot = new Block;
    m_childroot->Append(child, this);
}

void Block::DeleteTree()
{
    // Every block after this one is freed, but this one stays, so a head can be reused.
    while (m_next) {
        Block* first = m_next;
        m_next = first->m_next;
        delete first; // releases its child tree first
    }
}

// Only the list that starts at this block is searched, not the child lists. A block that is not
// found is neither unlinked nor freed, and false is returned.
bool Block::Delete(Block* block)
{
    for (Block* prev = this; prev->m_next; prev = prev->m_next) {
        if (prev->m_next == block) {
            prev->m_next = block->m_next;
            delete block;
            return true;
        }
    }
    return false;
}

int Block::ChildCount() const
{
    int count = 0;
    if (m_childroot)
        for (const Block* b = m_childroot->m_next; b; b = b->m_next)
            ++count;
    return count;
}

int Block::NestLevel() const
{
    int level = 0;
    for (const Block* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

// Gives the 1-based position among the siblings of the same category, and 1 for a top-level block.
// Example: children action, flow, action give the last one 2.
int Block::BlockSequence() const
{
    if (!m_parent)
        return 1;
    int sequence = 1;
    const Block* root = m_parent->m_childroot;
    wxCHECK_MSG(root != nullptr, sequence, "block is a member of its parent's child list");
    for (const Block* b = root->m_next; b && b != this; b = b->m_next)
        if (b->m_tool && m_tool && b->m_tool->category == m_tool->category)
            ++sequence;
    return sequence;
}

void Block::SetBitmap(const wxBitmap* bitmap)
{
    delete m_bitmap;
    m_bitmap = bitmap ? new wxBitmap(*bitmap) : nullptr;
}

// The width grows to the widest child outline, counted recursively, but the height stays that of
// the block's own picture.
wxSize Block::GetOutline() const
{
    const wxSize picture = PictureSize(this);
    int width = picture.x;
    const int height = picture.y;
    if (m_childroot)
        for (const Block* b = m_childroot->m_next; b; b = b->m_next)
            width = std::max(width, b->GetOutline().GetWidth());
    return wxSize(width, height);
}

namespace
{

// Store fields are told apart ignoring case; the list keeps the first spelling met.
struct CollectState {
    explicit CollectState(const SystemNames& names) : system(names) {}

    const SystemNames& system; // the target's names, which are no store fields
    std::unordered_set<std::wstring> folded;
    // Texts already decided: the same text always gets the same decision, so repeats of a field
    // (most of a worksheet's values) cost one look-up. The views point into the blocks' values,
    // which do not change while collecting.
    std::unordered_set<std::wstring_view> decided;
    // Which parameters of the last kinds met have a store-field key.
    std::vector<std::pair<const ToolInfo*, std::vector<bool>>> varKeys;

    // Kinds are few, so a linear search over the kinds met is enough. A new kind's flags are
    // worked out once and stored.
    const std::vector<bool>& VarKeys(const ToolInfo* tool)
    {
        for (auto& k : varKeys)
            if (k.first == tool)
                return k.second;
        std::vector<bool> keys;
        for (size_t n = 0; n < tool->pkey.GetCount(); ++n)
            keys.push_back(IsVarKey(tool->pkey[n]));
        varKeys.emplace_back(tool, std::move(keys));
        return varKeys.back().second;
    }
};

// Each value goes through these tests in order: empty, exact text already decided, a number of
// zero or less, a system name, and a name already known ignoring case. Example: after "Score" is
// added, "SCORE" passes the exact-text set but the folded set rejects it.
void CollectVariablesInto(const Block* list, wxArrayString* names, CollectState& state)
{
    for (const Block* b = list; b; b = b->m_next) {
        if (b->m_tool) {
            const std::vector<bool>& var = state.VarKeys(b->m_tool);
            // Values beyond the kind's keys, or keys beyond the block's values, are not looked at.
            const size_t count = std::min(var.size(), b->m_params.GetCount());
            for (size_t n = 0; n < count; ++n) {
                if (!var[n])
                    continue;
                const std::wstring_view seen = b->m_params.View(n);
                if (seen.empty() || !state.decided.insert(seen).second)
                    continue;
                const wxString v(seen.data(), seen.size());
                long long number = 0;
                if (ReadsWhollyAsNumber(v, &number) && number <= 0)
                    continue;
                if (state.system.IsSystemSymbol(v) ||
                    !state.folded.insert(v.Lower().ToStdWstring()).second)
                    continue;
                names->Add(v);
            }
        }
        if (b->m_childroot)
            CollectVariablesInto(b->m_childroot, names, state);
    }
}

} // namespace

void Block::CollectVariables(wxArrayString* names, const SystemNames& system) const
{
    wxCHECK_RET(names != nullptr, "names != nullptr");
    // A set of the names met so far: the worksheet may hold thousands of fields, and looking each
    // up in the list would make collecting quadratic.
    CollectState state(system);
    // Names already in the list are seeded into the folded set, so none is added a second time in
    // another case.
    for (const wxString& name : *names)
        state.folded.insert(name.Lower().ToStdWstring());
    CollectVariablesInto(this, names, state);
}

void Block::CollectFiles(wxArrayString* files) const
{
    wxCHECK_RET(files != nullptr, "files != nullptr");
    // Siblings are walked from this block, and each block's child tree is handled before the next
    // sibling.
    for (const Block* b = this; b; b = b->m_next) {
        if (b->m_tool) {
            const ToolInfo* tool = b->m_tool;
            for (int n = 0; n < tool->ParameterCount(); ++n) {
                if (tool->ParameterType(n) != PT_FILE)
                    continue;
                const wxString v = b->GetParameter((unsigned)n);
                // File names on Linux differ by case, so the comparison is exact.
                if (v.empty() || files->Index(v, true) != wxNOT_FOUND)
                    continue;
                // A value that names no existing file but is a valid variable name is taken as a
                // store field and left out.
                if (!wxFileExists(v) && IsValidVarName(v))
                    continue;
                files->Add(v);
            }
        }
        if (b->m_childroot)
            b->m_childroot->CollectFiles(files);
    }
}

bool Block::IsCategory(const wxString& category) const
{
    // A block without a kind fails the check and counts as no category.
    wxCHECK_MSG(m_tool != nullptr, false, "m_tool != nullptr");
    return SameName(m_tool->category, category);
}

bool Block::IsEvent() const
{
    return IsCategory(NameEvent);
}
bool Block::IsAction() const
{
    return IsCategory(NameAction);
}
bool Block::IsFlow() const
{
    return IsCategory(NameFlow);
}
bool Block::IsStore() const
{
    return IsCategory(NameStore);
}

bool Block::IsSameTool(const ToolInfo* tool) const
{
    wxCHECK_MSG(m_tool != nullptr, false, "m_tool != nullptr");
    // Both the category and the key must match ignoring case; a null kind never matches.
    return tool && m_tool->category.IsSameAs(tool->category, false) &&
           m_tool->key.IsSameAs(tool->key, false);
}

bool Block::IsFlowIf() const
{
    return IsFlow() && SameName(m_tool->key, NameIf);
}

bool Block::IsIfElse() const
{
    // The else must be the very next sibling; a block in between makes the if stand without one.
    return IsFlowIf() && m_next && m_next->m_tool && m_next->m_tool->IsElse();
}

bool Block::IsIfNoElse() const
{
    return IsFlowIf() && !(m_next && m_next->m_tool && m_next->m_tool->IsElse());
}

wxString Block::GetToolCategory() const
{
    wxCHECK_MSG(m_tool != nullptr, wxString(), "m_tool != nullptr");
    return m_tool->category;
}

wxString Block::GetToolKey() const
{
    wxCHECK_MSG(m_tool != nullptr, wxString(), "m_tool != nullptr");
    return m_tool->key;
}

wxString Block::GetToolSyntax() const
{
    wxCHECK_MSG(m_tool != nullptr, wxString(), "m_tool != nullptr");
    return m_tool->syntax;
}

wxString Block::GetToolConfig() const
{
    wxCHECK_MSG(m_tool != nullptr, wxString(), "m_tool != nullptr");
    return m_tool->config;
}

int Block::GetId() const
{
    wxCHECK_MSG(m_tool != nullptr, 0, "m_tool != nullptr");
    return m_tool->id;
}

wxString Block::GetParameter(unsigned index) const
{
    return m_params.Get(index);
}

void Block::SetParameter(unsigned index, const wxString& value)
{
    m_params.Set(index, value);
}

void Block::SetErrorString(const wxString& text)
{
    // Only blocks created with showerror keep the error text; for the others it is cleared, so no
    // stale text stays.
    if (m_showerror)
        m_error = text;
    else
        m_error.clear();
}
