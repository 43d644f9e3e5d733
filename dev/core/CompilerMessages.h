// The compiler's messages mapped back to the blocks: a line of its error output that matches the
// message pattern "(line) : warning|error|fatal error number:" marks the innermost block whose
// range of generated lines holds the line number.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class Block;

// The innermost block behind head (nested lists searched before their block) whose line range
// holds line; null when none does.
Block* FindBlockLine(const Block* head, int line);

// The text a block gets for the compiler's message `number` on `line`.
wxString CompilerMessageText(long long number, const wxString& line);

// Gives the blocks behind head the texts of the message lines that match the pattern (a block's
// own warning is kept; an earlier compiler text is replaced); the number of lines that matched.
int MarkCompilerMessages(Block* head, const wxArrayString& lines);
