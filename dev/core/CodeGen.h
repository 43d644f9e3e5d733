// Zelk code generation: the value checks of parameters, the store-field table, the expansion of
// block templates and conditions into source lines, and the program structure (boot function,
// event functions, statement lists, flow constructs) with the line range of every block.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <string>
#include <unordered_map>

class Block;
class ParamMask;
class SystemNames;
class ToolInfo;
class wxTextFile;

// ---------------------------------------------------------------------------------------------
// Value checks

// True when every character is an ASCII letter, an ASCII digit or "_" (the empty name too).
bool IsValidVarName(const wxString& name);

// Whether value suits a parameter of this type (ParamType) and mask: number parameters must be
// numbers within the mask's range, store-field-or-number parameters a number within the mask's
// range or a valid name (the range as ParamMask reads it). Every other type accepts anything.
bool IsValidValue(const wxString& value, int type, const ParamMask& mask);

// ---------------------------------------------------------------------------------------------
// Store-field table of the script being generated: the names as the worksheet uses them (unique
// ignoring case, in tree order) and one flags word per name. The table is read and changed only
// through its methods, which keep its lookup index in step with it.

enum {
    VARFLAG_NUMBER = 4, // used as a number: declared and written "n_" + name
    VARFLAG_TEXT = 8    // used as text: declared and written "a_" + name
};

class StoreFieldTable
{
public:
    // Empties the table and fills it with the store fields of the worksheet (the target's system
    // names are none), all flags cleared.
    void Reset(const Block* root, const SystemNames& system);
    // Empties the table and fills it with these names, all flags cleared.
    void Set(const wxArrayString& names);
    // The names (varnames) and their flags words (varflags), index for index.
    const wxArrayString& Names() const { return varnames; }
    const wxArrayInt& Flags() const { return varflags; }
    // Adds flags to the field at index (flags are never taken away); nothing for an index outside.
    void AddFlags(int index, int flags);
    // Index of the store field v (ignoring case), or -1 when v is no store field.
    int Index(const wxString& v) const;

private:
    wxArrayString varnames;
    wxArrayInt varflags;
    // Index of varnames by lower-case name: every value of every block is looked up in every
    // pass. Rebuilt by every method that changes the names.
    std::unordered_map<std::wstring, int> fieldIndex;
    mutable std::wstring key; // kept between look-ups, so that a look-up allocates nothing
};

// One generation of a script's program: the target's system names, which it reads, and the
// store-field table of the script, which it fills pass after pass. Each save makes its own, so
// nothing of one generation reaches the next.
struct Generation {
    explicit Generation(const SystemNames& names) : system(names) {}

    const SystemNames& system;
    StoreFieldTable fields;
};

// ---------------------------------------------------------------------------------------------
// Expansion of single blocks (used by the structure generator below)

// Expands the block's ".config" (useConfig) or ".syntax" template with its values into one line
// at `indent` levels of four blanks, appended to file; the block's line range becomes that line.
// False, with nothing appended, when the template is empty.
bool genFromTemplate(Generation& gen, wxTextFile& file, Block* block, int indent, bool useConfig);

// The condition of a "loop" or "if" block from its parameters "var", "oper" and "value". *isFor,
// when given, tells whether the loop is a counting loop (the text then fits between "for (" and
// ") {").
wxString ConditionalExpression(Generation& gen, const Block* block, bool* isFor);

// ---------------------------------------------------------------------------------------------
// Program structure

// The first block of the list behind `head` whose kind has this category and key (ignoring case);
// with `recursive` nested lists are searched too, each block before its nested list; with `after`
// only matches that come after that block count.
Block* FindBlock(const Block* head, const wxString& category, const wxString& key, bool recursive,
                 const Block* after);

// Writes the boot function when the worksheet needs one.
void genBoot(Generation& gen, wxTextFile& file, const Block* root, const ToolInfo* tools);
// Writes the event function of one event kind: every top-level block of that kind not yet written.
void genEventFunc(Generation& gen, wxTextFile& file, const ToolInfo* tool, Block* root);
// Writes the members of a block list (head node given) at `indent` levels.
void genBlockList(Generation& gen, wxTextFile& file, const Block* head, int indent);
// Writes a flow block ("loop", "if", "else") with its nested list.
void genControl(Generation& gen, wxTextFile& file, Block* block, int indent);

// One whole generation pass after the declarations: markers cleared, boot function, then one event
// function per event kind in the order in which the kinds first occur in the root list.
void genProgram(Generation& gen, wxTextFile& file, Block* root, const ToolInfo* tools);
