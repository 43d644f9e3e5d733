// Parameter checks: the worksheet is checked after every focus change and edit, and each block
// whose values cannot work gets a warning text (shown as a mark on the block). The checks never
// stop an action; they return how many problems they found. Whether a file value names an existing
// file is answered by `files`, which the caller keeps from check to check: each check looks at a
// folder again once, and reads it again only when it changed. Which names are the target's own,
// and so no store fields, is answered by `system`, the target's system names.
#pragma once

class Block;
class FileExistsCache;
class SystemNames;

// Checks the worksheet behind head: a top-level block equal to an earlier one (same kind and
// values) conflicts with it; then the blocks of every script are checked as CheckBlockList does.
int CheckWorksheet(Block* head, FileExistsCache& files, const SystemNames& system);

// Checks the values of the blocks behind list (nested lists included) against their parameter
// types: empty values where a value is needed, files that do not exist (unless the value names a
// store field that the worksheet behind head sets), invalid store-field names, values that are
// neither a number within the mask's range nor a name.
int CheckBlockList(const Block* head, Block* list, FileExistsCache& files,
                   const SystemNames& system);
