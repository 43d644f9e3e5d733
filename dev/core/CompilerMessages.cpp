/*
 * Maps compiler error output back onto the blocks. MarkCompilerMessages matches each output line
 * against the message pattern and uses FindBlockLine to find the innermost block whose generated
 * line range holds the reported line. It then sets that block's error text from
 * CompilerMessageText, so it relies on the line ranges recorded while the program was generated.
 */
#include "CompilerMessages.h"

#include "Blocks.h"
#include "NumberText.h"

#include <wx/debug.h>
#include <wx/regex.h>

#include <algorithm>
#include <climits>

Block* FindBlockLine(const Block* head, int line)
{
    wxCHECK_MSG(head != nullptr, nullptr, "head != nullptr");
    for (Block* b = head->m_next; b; b = b->m_next) {
        if (b->m_childroot && b->m_childroot->m_next) {
            if (Block* inner = FindBlockLine(b->m_childroot, line))
                return inner;
        }
        if (b->m_firstline <= line && line <= b->m_lastline)
            return b;
    }
    return nullptr;
}

wxString CompilerMessageText(long long number, const wxString& line)
{
    switch (number) {
    case 17:
        return "A store field (or \"variable\" has no name, or the name is invalid)";
    case 29:
        return "A parameter has invalid content";
    case 35:
        return "This block cannot mix text parameters and numeric parameters";
    case 213:
        return "A parameter does not have the correct type (string, number or true/false symbol)";
    default:
        // Other numbers keep the message text after the last colon: "x(12) : error 99: bad name"
        // gives "Compiler error 99: bad name".
        return wxString::Format("Compiler error %lld:", number) + line.AfterLast(':');
    }
}

int MarkCompilerMessages(Block* head, const wxArrayString& lines)
{
    wxCHECK_MSG(head != nullptr, 0, "head != nullptr");
    static const wxRegEx pattern(
        "[^\\(]*\\(([0-9]+\\) *: *(warning|error|fatal error) *([0-9]+) *:)", wxRE_EXTENDED);
    int matched = 0;
    for (const wxString& line : lines) {
        if (!pattern.IsValid() || !pattern.Matches(line))
            continue;
        ++matched;
        // Numbers too long to hold stand for the largest: a line number beyond every block's
        // range, a message number shown as the nearest one.
        const long long lineNumber =
            ReadWholeNumber(pattern.GetMatch(line, 1), 0, NumberOverflow::Clamp);
        const long long number =
            ReadWholeNumber(pattern.GetMatch(line, 3), 0, NumberOverflow::Clamp);
        Block* block = FindBlockLine(head, (int)std::clamp<long long>(lineNumber, -1, INT_MAX));
        // An empty error, or one whose first 14 characters are "Compiler error", may be
        // overwritten; any other text stays.
        if (block && (block->m_error.empty() || block->m_error.Left(14) == "Compiler error"))
            block->SetErrorString(CompilerMessageText(number, line));
    }
    return matched;
}
