#include "Serialize.h"

#include "Blocks.h"
#include "NumberText.h"

#include <wx/debug.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace
{

int ClampToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

// One line of the text, from pos up to (not including) its line feed; pos moves past the line feed.
struct Line {
    size_t begin;
    size_t end;
};

Line NextLine(const wxString& text, size_t& pos)
{
    const size_t len = text.length();
    Line line{pos, len};
    const size_t lf = text.find('\n', pos);
    if (lf != wxString::npos) {
        line.end = lf;
        pos = lf + 1;
    } else {
        pos = len;
    }
    return line;
}

// The tab-separated fields of a line as ranges of the text, empty fields kept; returns their
// count. Values are made straight from the text, so a field is copied once, into its block.
size_t SplitFields(const wxString& text, const Line& line, std::vector<Line>& fields)
{
    size_t count = 0;
    size_t start = line.begin;
    for (;;) {
        size_t tab = text.find('\t', start);
        if (tab == wxString::npos || tab > line.end)
            tab = line.end;
        if (count == fields.size())
            fields.emplace_back();
        fields[count++] = Line{start, tab};
        if (tab >= line.end)
            break;
        start = tab + 1;
    }
    return count;
}

// The whole number at the start of a field, read in place: the field ends the number.
long long FieldNumber(const wxString& text, const Line& field)
{
    return ReadWholeNumber(std::wstring_view(text.wc_str() + field.begin, field.end - field.begin));
}

bool HasTab(const wxString& text, const Line& line)
{
    const size_t tab = text.find('\t', line.begin);
    return tab != wxString::npos && tab < line.end;
}

// Consumes `count` subtrees without building blocks. Iterative, so any depth is safe.
void SkipSubtrees(const wxString& text, size_t& pos, long long count)
{
    const size_t len = text.length();
    std::vector<Line> fields;
    long long pending = count;
    while (pending > 0 && pos < len) {
        const Line line = NextLine(text, pos);
        --pending;
        if (!HasTab(text, line))
            continue;
        if (SplitFields(text, line, fields) < 3)
            continue;
        const long long children = FieldNumber(text, fields[2]);
        if (children > 0) {
            // Each record takes at least one character, so more pending records than characters
            // left can never be read; the cap keeps the count from overflowing.
            const long long left = (long long)(len - pos) + 1;
            pending = children > left - pending ? left : pending + children;
        }
    }
}

// Reads the record at pos. Returns its new block, with the announced child count in *children,
// or null: for a line that is no record (only the line is consumed), and for a record whose kind
// is unknown or that lies deeper than MaxBlockNesting (its whole subtree is consumed).
Block* ReadRecord(const wxString& text, size_t& pos, const ToolInfo* tools, size_t depth,
                  std::vector<Line>& fields, long long* children)
{
    const Line line = NextLine(text, pos);
    if (!HasTab(text, line))
        return nullptr;

    const size_t count = SplitFields(text, line, fields);
    if (count < 3)
        return nullptr;

    const int id = ClampToInt(FieldNumber(text, fields[0]));
    const int x = ClampToInt(FieldNumber(text, fields[1]));
    const size_t blank = text.find(' ', fields[1].begin);
    const int y = blank == wxString::npos || blank >= fields[1].end
                      ? 0
                      : ClampToInt(FieldNumber(text, Line{blank + 1, fields[1].end}));
    *children = FieldNumber(text, fields[2]);

    ToolInfo* tool = tools ? tools->Find(id) : nullptr;
    if (!tool || depth >= (size_t)MaxBlockNesting) {
        SkipSubtrees(text, pos, *children);
        return nullptr;
    }

    Block* block = new Block(wxPoint(x, y), tool, true);
    const wchar_t* chars = text.wc_str();
    // The values without their quotes, measured first so that the block's values take one
    // allocation.
    size_t characters = 0;
    for (size_t k = 3; k < count; ++k) {
        Line& v = fields[k];
        if (v.end - v.begin > 1 && chars[v.begin] == L'"' && chars[v.end - 1] == L'"') {
            ++v.begin;
            --v.end;
        }
        characters += v.end - v.begin;
    }
    block->m_params.Reserve(count - 3, characters);
    for (size_t k = 3; k < count; ++k)
        block->m_params.Add(
            std::wstring_view(chars + fields[k].begin, fields[k].end - fields[k].begin));
    return block;
}

// Reads one subtree, depth first, with a list of the open records instead of recursion, so that
// the depth of the text never weighs on the stack.
Block* ReadSubtree(const wxString& text, size_t& pos, const ToolInfo* tools)
{
    std::vector<Line> fields;
    long long children = 0;
    Block* root = ReadRecord(text, pos, tools, 0, fields, &children);
    if (!root)
        return nullptr;

    struct Open {
        Block* block;
        Block* last;    // its last child so far, so that appending never walks the list
        long long left; // children still to read
    };
    std::vector<Open> open{{root, nullptr, children}};
    // A child that reads as nothing still counts as one of the children; reading stops when the
    // text is used up, however many children the records announced.
    while (!open.empty()) {
        if (open.back().left <= 0 || pos >= text.length()) {
            open.pop_back();
            continue;
        }
        --open.back().left;
        Block* child = ReadRecord(text, pos, tools, open.size(), fields, &children);
        if (!child)
            continue;
        Open& parent = open.back();
        if (!parent.last) {
            parent.block->AppendChild(child);
        } else {
            parent.last->Insert(child, parent.block);
        }
        parent.last = child;
        open.push_back({child, nullptr, children});
    }
    return root;
}

} // namespace

namespace
{

// One record. A tab, carriage return or line feed inside a value would split the field or the
// record (and end a script file's data area early), so each is written as a blank.
void WriteRecord(std::wstring& out, const Block* block, const SystemNames& system)
{
    const ToolInfo* tool = block->m_tool;
    AppendWholeNumber(out, block->GetId());
    out += L'\t';
    AppendWholeNumber(out, block->m_pos.x);
    out += L' ';
    AppendWholeNumber(out, block->m_pos.y);
    out += L'\t';
    AppendWholeNumber(out, block->ChildCount());
    const size_t count = tool->plabel.GetCount();
    auto value = block->m_params.begin();
    for (size_t n = 0; n < count; ++n) {
        out += L'\t';
        std::wstring_view v;
        if (value != block->m_params.end())
            v = (value++).View();
        const bool bare = IsNumberText(v) || system.IsSystemSymbol(v);
        if (!bare)
            out += L'"';
        const size_t at = out.length();
        out.append(v.data(), v.size());
        for (size_t i = at; i < out.length(); ++i)
            if (out[i] == L'\t' || out[i] == L'\r' || out[i] == L'\n')
                out[i] = L' ';
        if (!bare)
            out += L'"';
    }
    out += L'\n';
}

// The subtree in pre-order, with a list of the next sibling to write on each level instead of
// recursion.
void Write(std::wstring& out, const Block* block, const SystemNames& system)
{
    wxCHECK_RET(block != nullptr, "block != nullptr");
    wxCHECK_RET(block->m_tool != nullptr, "block->m_tool != nullptr");
    WriteRecord(out, block, system);
    std::vector<const Block*> next;
    if (block->m_childroot)
        next.push_back(block->m_childroot->m_next);
    while (!next.empty()) {
        const Block* b = next.back();
        if (!b) {
            next.pop_back();
            continue;
        }
        next.back() = b->m_next;
        wxCHECK2_MSG(b->m_tool != nullptr, continue, "b->m_tool != nullptr");
        WriteRecord(out, b, system);
        if (b->m_childroot)
            next.push_back(b->m_childroot->m_next);
    }
}

// At least the length of the subtree's text: numbers take at most 11 characters, a value its own
// length, two quotes and a tab. Reserving this once keeps writing a long worksheet linear: a text
// grown step by step is copied and its fresh memory touched again at every step.
size_t LengthBound(const Block* block)
{
    size_t n = 0;
    std::vector<const Block*> next{block};
    while (!next.empty()) {
        const Block* b = next.back();
        if (!b) {
            next.pop_back();
            continue;
        }
        next.back() = b == block ? nullptr : b->m_next;
        n += 40;
        n += b->m_params.Characters() + 3 * b->m_params.GetCount();
        if (b->m_tool)
            n += 3 * b->m_tool->plabel.GetCount();
        if (b->m_childroot)
            next.push_back(b->m_childroot->m_next);
    }
    return n;
}

} // namespace

void SerializeTo(std::wstring& out, const Block* block, const SystemNames& system)
{
    Write(out, block, system);
}

void SerializeListTo(std::wstring& out, const Block* first, const SystemNames& system)
{
    size_t bound = out.length();
    for (const Block* b = first; b; b = b->m_next)
        if (b->m_tool)
            bound += LengthBound(b);
    out.reserve(bound);
    for (const Block* b = first; b; b = b->m_next)
        if (b->m_tool)
            Write(out, b, system);
}

wxString Serialize(const Block* block, const SystemNames& system)
{
    std::wstring out;
    out.reserve(LengthBound(block));
    Write(out, block, system);
    return wxString(out);
}

Block* UnSerializeAt(const wxString& text, size_t start, int* length, const ToolInfo* tools)
{
    wxCHECK_MSG(length != nullptr, nullptr, "length != nullptr");
    if (start > text.length())
        start = text.length();
    size_t pos = start;
    Block* block = ReadSubtree(text, pos, tools);
    const long long sum = (long long)*length + (long long)(pos - start);
    *length = sum > INT_MAX ? INT_MAX : (int)sum;
    return block;
}

Block* UnSerialize(const wxString& text, int* length, const ToolInfo* tools)
{
    return UnSerializeAt(text, 0, length, tools);
}
