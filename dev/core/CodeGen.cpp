#include "CodeGen.h"

#include "Blocks.h"
#include "CardExport.h"
#include "Mask.h"
#include "NumberText.h"

#include <wx/debug.h>
#include <wx/textfile.h>

#include <cwctype>
#include <unordered_map>
#include <vector>

namespace
{

// The lower-case form Lower() gives, built straight into out: looked up for every value written.
void FoldInto(const wxString& v, std::wstring& out)
{
    out.assign(v.wc_str(), v.length());
    for (wchar_t& c : out)
        c = (wchar_t)towlower(c);
}

std::wstring Folded(const wxString& v)
{
    std::wstring out;
    FoldInto(v, out);
    return out;
}

enum ResultKind { RK_NONE = 0, RK_SYMBOL = 1, RK_NUMBER = 2, RK_TEXT = 3 };

const wchar_t* const opers[] = {L"==", L"!=", L"<", L"<=", L">", L">="};

bool IsAsciiAlnum(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsNameChar(wxUniChar c)
{
    return IsAsciiAlnum(c) || c == '_';
}

wxString Indent(int levels)
{
    return levels > 0 ? wxString(' ', (size_t)levels * 4) : wxString();
}

wxString Decimal(long long v)
{
    wchar_t digits[24];
    const size_t size = sizeof digits / sizeof digits[0];
    size_t at = size;
    unsigned long long u = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
        digits[--at] = wchar_t(L'0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        digits[--at] = L'-';
    return wxString(digits + at, size - at);
}

int FlagsOf(const StoreFieldTable& fields, int field)
{
    const wxArrayInt& flags = fields.Flags();
    return field >= 0 && field < (int)flags.GetCount() ? flags[field] : 0;
}

// A line break inside a value would end the source line there, and one followed by "//-End" would
// end a script file's data area: each is written as a blank, as the worksheet text writes it.
void BlankLineBreaks(wxString& text)
{
    if (text.find_first_of(L"\r\n") == wxString::npos)
        return;
    for (wxString::iterator c = text.begin(); c != text.end(); ++c)
        if (*c == '\r' || *c == '\n')
            *c = ' ';
}

// The text enclosed in double quotes, with a backslash before every backslash and double quote.
wxString QuotedLiteral(const wxString& v)
{
    wxString out;
    out.reserve(v.length() + 2);
    out += '"';
    for (wxUniChar c : v) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A text literal of the source: outer double quotes of the value dropped, then quoted.
wxString TextLiteral(const wxString& value)
{
    if (value.length() > 1 && value[0] == '"' && value.Last() == '"')
        return QuotedLiteral(value.substr(1, value.length() - 2));
    return QuotedLiteral(value);
}

// A store field written with the prefix its flags give; bare while untyped.
wxString PrefixedField(const StoreFieldTable& fields, const wxString& v, int field)
{
    const int flags = FlagsOf(fields, field);
    if (flags & VARFLAG_NUMBER)
        return L"n_" + v;
    if (flags & VARFLAG_TEXT)
        return L"a_" + v;
    return v;
}

// The value of a parameter as it stands in the source; *type becomes 2 for a text parameter that
// holds a number, which from then on counts as a number parameter.
wxString FormatValue(Generation& gen, const wxString& v, int* type)
{
    StoreFieldTable& fields = gen.fields;
    switch (*type) {
    case PT_TEXT: {
        if (IsNumberText(v)) {
            *type = PT_NUMBER;
            return Decimal(ReadWholeNumber(v));
        }
        const int field = fields.Index(v);
        if (field >= 0)
            return PrefixedField(fields, v, field);
        if (gen.system.IsSystemSymbol(v))
            return v;
        return TextLiteral(v);
    }
    case PT_NUMBER:
    case PT_LIST:
        return Decimal(ReadWholeNumber(v));
    case PT_FILE: {
        const int field = fields.Index(v);
        if (field >= 0) {
            fields.AddFlags(field, VARFLAG_TEXT);
            return L"a_" + v;
        }
        // The file name is quoted as any text, so that quotes or backslashes in it stay inside.
        return QuotedLiteral(CardMediaPath(v.AfterLast('/')));
    }
    case PT_STORE_NUMBER: {
        if (IsNumberText(v))
            return v;
        fields.AddFlags(fields.Index(v), VARFLAG_NUMBER);
        return L"n_" + v;
    }
    default:
        return v;
    }
}

// The result kind that a parameter of type `type`, written as `v`, gives the template line.
int ResultKindOf(const Generation& gen, const wxString& v, int type)
{
    switch (type) {
    case PT_STORE: {
        const int field = gen.fields.Index(v);
        if (field >= 0) {
            const int flags = FlagsOf(gen.fields, field);
            if (flags & VARFLAG_NUMBER)
                return RK_NUMBER;
            if (flags & VARFLAG_TEXT)
                return RK_TEXT;
            return RK_NONE;
        }
        return IsNumberText(v) ? RK_NUMBER : RK_TEXT;
    }
    case PT_STORE_NUMBER:
        return RK_NUMBER;
    case PT_FILE:
        return RK_TEXT;
    case PT_TEXT:
        if (gen.system.IsSystemSymbol(v))
            return RK_SYMBOL;
        if (IsNumberText(v) || v.StartsWith(L"n_"))
            return RK_NUMBER;
        return RK_TEXT;
    default:
        return RK_NONE;
    }
}

// A placeholder of the template: "$" and the run of ASCII letters and digits after it, found
// outside text literals.
struct Token {
    size_t begin;
    size_t end;
};

std::vector<Token> ScanPlaceholders(const wxString& tpl)
{
    std::vector<Token> tokens;
    const size_t n = tpl.length();
    bool literal = false;
    size_t i = 0;
    while (i < n) {
        const wxUniChar c = tpl[i];
        if (c == '\\' && i + 1 < n && tpl[i + 1] == '"') {
            i += 2;
        } else if (c == '"') {
            literal = !literal;
            ++i;
        } else if (c == '$' && !literal) {
            size_t j = i + 1;
            while (j < n && IsAsciiAlnum(tpl[j]))
                ++j;
            tokens.push_back({i, j});
            i = j;
        } else {
            ++i;
        }
    }
    return tokens;
}

// Value of the parameter with this key, empty when the kind has none.
wxString ParamValue(const Block* block, const wchar_t* key)
{
    const int at = block->m_tool->ParameterIndex(key);
    return at >= 0 ? block->GetParameter((unsigned)at) : wxString();
}

bool HasChildren(const Block* block)
{
    return block->m_childroot && block->m_childroot->m_next;
}

// Category tests without converting narrow literals on every call: the generator asks them for
// every block of every pass.
bool IsCategory(const ToolInfo* tool, const wchar_t* category)
{
    return tool && tool->category.IsSameAs(category, false);
}

bool IsEventBlock(const Block* b)
{
    return IsCategory(b->m_tool, L"event");
}

void SetRange(Block* block, int first, int last)
{
    block->m_firstline = first;
    block->m_lastline = last;
}

int LineCount(const wxTextFile& file)
{
    return (int)file.GetLineCount();
}

Block* FindIn(const Block* head, const wxString& category, const wxString& key, bool recursive,
              const Block*& after)
{
    for (Block* b = head->m_next; b; b = b->m_next) {
        if (!after && b->m_tool && b->m_tool->category.IsSameAs(category, false) &&
            b->m_tool->key.IsSameAs(key, false))
            return b;
        if (b == after)
            after = nullptr;
        if (recursive && b->m_childroot)
            if (Block* found = FindIn(b->m_childroot, category, key, recursive, after))
                return found;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Value checks

bool IsValidVarName(const wxString& name)
{
    for (wxUniChar c : name)
        if (!IsNameChar(c))
            return false;
    return true;
}

bool IsValidValue(const wxString& value, int type, const ParamMask& mask)
{
    switch (type) {
    case PT_NUMBER:
        return IsNumberText(value) && mask.InRange(ReadWholeNumber(value));
    case PT_STORE_NUMBER:
        if (IsNumberText(value))
            return mask.InRange(ReadWholeNumber(value));
        return IsValidVarName(value);
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Store-field table

void StoreFieldTable::Reset(const Block* root, const SystemNames& system)
{
    wxArrayString names;
    if (root)
        root->CollectVariables(&names, system);
    Set(names);
}

void StoreFieldTable::Set(const wxArrayString& names)
{
    varnames = names;
    varflags.Clear();
    varflags.Add(0, varnames.GetCount());
    fieldIndex.clear();
    for (size_t n = varnames.GetCount(); n > 0; --n)
        fieldIndex[Folded(varnames[n - 1])] = (int)(n - 1); // the first entry wins
}

void StoreFieldTable::AddFlags(int index, int flags)
{
    if (index >= 0 && index < (int)varflags.GetCount())
        varflags[index] |= flags;
}

int StoreFieldTable::Index(const wxString& v) const
{
    if (v.empty())
        return -1;
    FoldInto(v, key);
    const auto found = fieldIndex.find(key);
    if (found == fieldIndex.end())
        return -1;
    // Folding is a cheap first test; the table's own comparison decides.
    if (varnames[found->second].IsSameAs(v, false))
        return found->second;
    return varnames.Index(v, false);
}

// ---------------------------------------------------------------------------------------------
// Expansion

bool genFromTemplate(Generation& gen, wxTextFile& file, Block* block, int indent, bool useConfig)
{
    wxCHECK_MSG(block && block->m_tool, false, "block && block->m_tool");
    const ToolInfo* tool = block->m_tool;
    wxString tpl = useConfig ? tool->config : tool->syntax;
    if (tpl.empty())
        return false;

    // The children and the closing brace are written by the structure generator.
    const size_t childMark = tpl.find(L"{/}");
    if (childMark != wxString::npos)
        tpl.Truncate(childMark + 1);

    int kind = RK_NONE;
    if (tpl.length() >= 2 && tpl[0] == '[') {
        const size_t close = tpl.find(']');
        if (close != wxString::npos && close >= 2) {
            if (tpl[1] == '0')
                kind = RK_NUMBER;
            else if (tpl[1] == 'a')
                kind = RK_TEXT;
            tpl.erase(0, close + 1);
        }
    }

    // Every distinct placeholder is worked out once, in the order of its first occurrence, and all
    // its occurrences take that value. Only the template is scanned: inserted values are never
    // searched for placeholders. A placeholder that names no parameter is left as written.
    const std::vector<Token> tokens = ScanPlaceholders(tpl);
    // Placeholders are compared where they stand in the template: this runs for every block.
    std::vector<Token> names;     // distinct placeholder texts
    std::vector<wxString> values; // their replacement
    std::vector<bool> isResult;   // replaced by the result field at the end
    names.reserve(tokens.size());
    values.reserve(tokens.size());
    std::vector<size_t> tokenValue(tokens.size());
    wxString result;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const size_t length = token.end - token.begin;
        size_t k = 0;
        while (k < names.size() &&
               !(names[k].end - names[k].begin == length &&
                 tpl.compare(names[k].begin, length, tpl, token.begin, length) == 0))
            ++k;
        tokenValue[t] = k;
        if (k < names.size())
            continue;
        names.push_back(token);
        values.push_back(tpl.substr(token.begin, length));
        isResult.push_back(false);

        const int idx =
            length < 2 ? -1 : tool->ParameterIndex(tpl.substr(token.begin + 1, length - 1));
        if (idx < 0 || idx >= (int)tool->pmask.GetCount())
            continue;
        int type = tool->ParameterType(idx);
        const wxString v = FormatValue(gen, block->m_params.Get((size_t)idx), &type);
        if (length >= 4 && tpl.compare(token.begin, 4, L"$var") == 0) {
            result = v;
            isResult.back() = true;
            continue;
        }
        if (kind == RK_NONE)
            kind = ResultKindOf(gen, v, type);
        values.back() = v;
    }

    wxString resultText = L"%var%";
    if (!result.empty()) {
        const int k = kind == RK_NONE ? RK_NUMBER : kind;
        const int field = gen.fields.Index(result);
        if (k == RK_NUMBER)
            gen.fields.AddFlags(field, VARFLAG_NUMBER);
        else if (k == RK_TEXT)
            gen.fields.AddFlags(field, VARFLAG_TEXT);
        resultText = (k == RK_TEXT ? L"a_" : L"n_") + result;
    }

    wxString line = Indent(indent);
    size_t at = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        line.append(tpl, at, tokens[t].begin - at);
        const size_t k = tokenValue[t];
        line += isResult[k] ? resultText : values[k];
        at = tokens[t].end;
    }
    line.append(tpl, at, wxString::npos);
    line.Replace(L"0 == 0 || button == 0", L"true");
    BlankLineBreaks(line);

    file.AddLine(line);
    SetRange(block, LineCount(file), LineCount(file));
    return true;
}

wxString ConditionalExpression(Generation& gen, const Block* block, bool* isFor)
{
    if (isFor)
        *isFor = false;
    wxCHECK_MSG(block && block->m_tool, wxString(), "block && block->m_tool");

    enum { NUMBER, FIELD, TEXT };

    wxString lhs = ParamValue(block, L"var");
    const bool call = gen.system.IsSystemFunction(lhs);
    if (call)
        lhs += L"()";

    const long long n = ReadWholeNumber(ParamValue(block, L"oper"));
    // Values below 0 are no operator; they take the first one, as a value that reads as nothing.
    const bool counting = n > 5;
    const wxString op = counting ? L"<=" : opers[n >= 0 ? n : 0];
    if (counting && isFor)
        *isFor = true;

    wxString rhs = ParamValue(block, L"value");
    StoreFieldTable& fields = gen.fields;
    const int rhsField = fields.Index(rhs);
    int kind;
    if (rhs.IsSameAs(L"true", false) || rhs.IsSameAs(L"false", false) || IsNumberText(rhs))
        kind = NUMBER;
    else if (rhsField >= 0 || gen.system.IsSystemSymbol(rhs))
        kind = FIELD;
    else
        kind = TEXT;

    bool rhsIsName = false; // the right operand of a text comparison is a field, not a literal
    if (call || counting) {
        if (rhsField >= 0)
            rhs = PrefixedField(fields, rhs, rhsField);
    }
    if (!call) {
        if (counting)
            kind = NUMBER;
        const int lhsField = fields.Index(lhs);
        if (kind == FIELD && rhsField >= 0) {
            if (lhsField >= 0)
                fields.AddFlags(rhsField,
                                FlagsOf(fields, lhsField) & (VARFLAG_NUMBER | VARFLAG_TEXT));
            const int flags = FlagsOf(fields, rhsField);
            if (flags & VARFLAG_NUMBER) {
                rhs = L"n_" + rhs;
                kind = NUMBER;
            } else if (flags & VARFLAG_TEXT) {
                rhs = L"a_" + rhs;
                kind = TEXT;
                rhsIsName = true;
            }
        }
        if (kind == NUMBER)
            fields.AddFlags(lhsField, VARFLAG_NUMBER);
        else if (kind == TEXT)
            fields.AddFlags(lhsField, VARFLAG_TEXT);
        lhs = (kind == TEXT ? L"a_" : L"n_") + lhs;
    }

    wxString condition;
    if (kind == TEXT) {
        // "!=" on text is the negated equality test; the other operators keep the equality test.
        condition = (op == L"!=" ? L"!equal(" : L"equal(") + lhs + L", " +
                    (rhsIsName ? rhs : TextLiteral(rhs)) + L")";
    } else {
        condition = lhs + L" " + op + L" " + rhs;
    }
    if (counting && isFor)
        condition = lhs + L" = 1; " + condition + L"; " + lhs + L" += 1";
    BlankLineBreaks(condition);
    return condition;
}

// ---------------------------------------------------------------------------------------------
// Program structure

Block* FindBlock(const Block* head, const wxString& category, const wxString& key, bool recursive,
                 const Block* after)
{
    if (!head)
        return nullptr;
    const Block* pending = after;
    return FindIn(head, category, key, recursive, pending);
}

void genBlockList(Generation& gen, wxTextFile& file, const Block* head, int indent)
{
    if (!head)
        return;
    for (Block* b = head->m_next; b; b = b->m_next) {
        if (!b->m_tool)
            continue;
        if (IsCategory(b->m_tool, L"action") || IsCategory(b->m_tool, L"store"))
            genFromTemplate(gen, file, b, indent, false);
        else
            genControl(gen, file, b, indent);
    }
}

void genControl(Generation& gen, wxTextFile& file, Block* block, int indent)
{
    wxCHECK_RET(block && block->m_tool, "block && block->m_tool");
    const int before = LineCount(file);
    const wxString ind = Indent(indent);
    const ToolInfo* tool = block->m_tool;
    // Only flow blocks have constructs; an event nested by a hand-made file writes nothing.
    const wxString key = IsCategory(tool, L"flow") ? tool->key : wxString();
    bool construct = true;
    if (key.IsSameAs(L"loop", false)) {
        bool isFor = false;
        const wxString condition = ConditionalExpression(gen, block, &isFor);
        file.AddLine(ind + (isFor ? L"for (" : L"while (") + condition + L") {");
    } else if (key.IsSameAs(L"if", false)) {
        file.AddLine(ind + L"if (" + ConditionalExpression(gen, block, nullptr) + L") {");
    } else if (key.IsSameAs(L"else", false)) {
        file.AddLine(ind + L"else {");
    } else {
        construct = false;
    }
    if (construct) {
        if (HasChildren(block))
            genBlockList(gen, file, block->m_childroot, indent + 1);
        file.AddLine(ind + L"}");
    }
    SetRange(block, before + 1, LineCount(file));
}

void genBoot(Generation& gen, wxTextFile& file, const Block* root, const ToolInfo* tools)
{
    if (!root)
        return;
    bool hasConfig = false;
    bool hasBoot = false;
    for (const Block* b = root->m_next; b; b = b->m_next) {
        if (!IsEventBlock(b))
            continue;
        if (!b->m_tool->config.empty())
            hasConfig = true;
        if (b->m_tool->flags & TOOL_BOOT)
            hasBoot = true;
    }
    if (!hasConfig && !hasBoot)
        return;

    wxString header;
    wxString bootkey;
    for (const ToolInfo* t = tools ? tools->next : nullptr; t; t = t->next) {
        if ((t->flags & TOOL_BOOT) && !t->eventheader.empty()) {
            header = t->eventheader;
            bootkey = t->key;
            break;
        }
    }
    // A target without such a kind gets the bare brace, as an event kind without header does.
    file.AddLine(header + L" {");

    if (hasBoot) {
        Block* block =
            header.empty() ? nullptr : FindBlock(root, L"Event", bootkey, false, nullptr);
        // A target with several boot kinds may have none of the kind that gave the header: then
        // the first boot block of the worksheet takes its place.
        for (Block* b = root->m_next; b && !block; b = b->m_next)
            if (IsEventBlock(b) && (b->m_tool->flags & TOOL_BOOT))
                block = b;
        if (block) {
            const int before = LineCount(file);
            if (HasChildren(block))
                genBlockList(gen, file, block->m_childroot, 1);
            SetRange(block, before + 1, LineCount(file));
            if (hasConfig)
                file.AddLine(wxString());
            block->m_generated = true;
        }
    }

    for (Block* b = root->m_next; b; b = b->m_next)
        if (IsEventBlock(b) && !b->m_tool->config.empty())
            genFromTemplate(gen, file, b, 1, true);

    file.AddLine(L"}");
    file.AddLine(wxString());
}

void genEventFunc(Generation& gen, wxTextFile& file, const ToolInfo* tool, Block* root)
{
    wxCHECK_RET(tool, "tool");
    wxCHECK_RET(root, "blockroot");
    file.AddLine(tool->eventheader + L" {");
    for (Block* b = root->m_next; b; b = b->m_next) {
        if (!b->m_tool || b->m_generated || !b->m_tool->category.IsSameAs(tool->category, false) ||
            !b->m_tool->key.IsSameAs(tool->key, false))
            continue;
        b->m_generated = true;
        genFromTemplate(gen, file, b, 1, false);
        const int first = LineCount(file) + 1;
        if (b->m_tool->syntax.Contains(L"{/}")) {
            if (HasChildren(b))
                genBlockList(gen, file, b->m_childroot, 2);
            file.AddLine(L"    }");
        } else if (HasChildren(b)) {
            genBlockList(gen, file, b->m_childroot, 1);
        }
        SetRange(b, first, LineCount(file));
    }
    file.AddLine(L"}");
    file.AddLine(wxString());
}

void genProgram(Generation& gen, wxTextFile& file, Block* root, const ToolInfo* tools)
{
    if (!root)
        return;
    for (Block* b = root->m_next; b; b = b->m_next)
        b->m_generated = false;
    genBoot(gen, file, root, tools);
    for (Block* b = root->m_next; b; b = b->m_next)
        if (IsEventBlock(b) && !b->m_generated)
            genEventFunc(gen, file, b->m_tool, root);
}
