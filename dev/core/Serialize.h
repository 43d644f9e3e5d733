// Worksheet text: one record per block, tab-separated, parents before children.
//   kind-id \t x y \t child-count \t value0 \t value1 ...
#pragma once

#include <wx/string.h>

#include <string>

class Block;
class SystemNames;
class ToolInfo;

// The deepest nesting of blocks, in levels (a top-level block is level 1). Every walk of a block
// tree handles trees this deep. Records nested deeper are read as if their kind were unknown
// (skipped with their subtree), so that a hostile file cannot exhaust the stack in a later walk.
constexpr int MaxBlockNesting = 1000;

// The text of the subtree rooted at block. A tab, carriage return or line feed inside a value is
// written as a blank. A value is written bare when it is a number or one of the target's system
// symbols (system), else in double quotes.
wxString Serialize(const Block* block, const SystemNames& system);

// Reads the subtree whose root record is the first line of text and returns its new root (owned by
// the caller), or null. Adds the number of characters consumed to *length; the sum never passes
// the end of the text. tools is the head node of the tool list.
Block* UnSerialize(const wxString& text, int* length, const ToolInfo* tools);

// The same, reading from character offset start, so that callers walking a long text need not cut
// it; *length grows by the characters consumed from start on.
Block* UnSerializeAt(const wxString& text, size_t start, int* length, const ToolInfo* tools);

// Appends the text of the subtree to out: callers that write many subtrees into one text use this
// and convert once at the end.
void SerializeTo(std::wstring& out, const Block* block, const SystemNames& system);

// Appends the text of a list of top-level blocks (first and its followers; head nodes and
// blocks without kind are skipped), reserving the room once.
void SerializeListTo(std::wstring& out, const Block* first, const SystemNames& system);
