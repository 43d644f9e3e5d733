// Block kinds (ToolInfo), the tool list, the target's system names (SystemNames), and the block
// tree (Block).
#pragma once

#include "BlockValues.h"
#include "Mask.h"

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string_view>
#include <vector>

class wxBitmap;

// Parameter types, as ToolInfo::ParameterType returns them.
enum ParamType {
    PT_TEXT = 0,        // text parameter
    PT_FILE = 1,        // file parameter
    PT_NUMBER = 2,      // number parameter, optionally with a range "low~high"
    PT_LIST = 3,        // choice from "Label>value,..." items
    PT_STORE = 4,       // store field, or a value from the mask's list
    PT_STORE_NUMBER = 5 // store field or number
};

// Bits of ToolInfo::flags.
enum {
    TOOL_BOOT = 1,  // the boot event
    TOOL_SINGLE = 2 // at most one block of the kind per script
};

// One block kind of the target. The tool list is a singly linked list behind a head node
// without kind; each new kind goes to the front. The owner of the list releases the images
// (DeleteToolList); destroying a ToolInfo releases only its texts and lists.
class ToolInfo
{
public:
    ToolInfo* next = nullptr;
    wxBitmap* image = nullptr;        // block image (shape with caption)
    wxBitmap* image2 = nullptr;       // second shade; null for event kinds
    wxBitmap* paletteimage = nullptr; // palette entry
    wxString key;
    wxString category; // "event", "action", "flow" or "store"
    wxString tooltip;
    int id = 0;
    wxString syntax;      // ".syntax" template
    wxString config;      // ".config" template
    wxString eventheader; // ".event" head line
    int flags = 0;        // TOOL_BOOT, TOOL_SINGLE
    wxArrayString plabel;
    wxArrayString pkey;
    wxArrayString pmask;
    wxArrayString ptooltip;
    wxArrayString pdefault;
    int width = 50; // where the first parameter field begins in the image

    // Called on the head node: the first kind in list order with this identifier, or null.
    ToolInfo* Find(int id) const;
    // Index of the first parameter whose key (marker removed) equals name ignoring case; -1 if
    // none.
    int ParameterIndex(const wxString& name) const;
    int ParameterCount() const { return (int)pmask.GetCount(); }
    // The mask of parameter index as read once (read again only when pmask[index] is another
    // text): what every reader of the parameter's type, items and range goes by.
    const ParamMask& Mask(int index) const;
    int ParameterType(int index) const;
    // The text a block image shows for a value of parameter index. `names` is accepted for
    // compatibility and not used: no caller supplies a store-field list.
    wxString ValueAlias(int index, const wxString& value, wxArrayString* names) const;
    bool IsEvent() const;
    bool IsFlow() const;
    bool IsElse() const;

private:
    mutable std::vector<ParamMask> m_masks; // pmask as read, index by index
};

// Frees every kind of the tool list behind head, each with its three images, and leaves the list
// empty: the one teardown of a tool list, for whoever owns one.
void DeleteToolList(ToolInfo* head);

// The kind identifier: MurmurHash3 x86 32-bit (seed 0) of the UTF-8 of category + ":" + key,
// low 14 bits, bit 14 set.
int KindIdentifier(const wxString& category, const wxString& key);

// The key without one leading "*" or "!" marker, when it is longer than one character.
wxString CleanKey(const wxString& text);

// True when the first three characters of CleanKey(key) are "var", ignoring case.
bool IsVarKey(const wxString& key);

// The target's system names: the functions its target file lists (the "SysFunc" setting) and the
// truth symbols "false" and "true", all told apart without regard to case. They belong to the
// target, as its tool list does: whoever holds the tool list holds these beside it and hands them
// to what writes or checks values, so that a new target brings its own names and none of an
// earlier target's.
class SystemNames
{
public:
    void AddSystemFunction(const wxString& name);
    bool IsSystemFunction(const wxString& name) const;
    bool IsSystemFunction(std::wstring_view name) const;
    // A system function or a truth symbol.
    bool IsSystemSymbol(const wxString& name) const;
    bool IsSystemSymbol(std::wstring_view name) const;

private:
    wxArrayString SystemFuncs;
};

// One block of a script. Every list of blocks starts with a head node without kind; a list owns
// its members and a block owns its child list, its image and its values.
class Block
{
public:
    Block* m_next = nullptr;
    Block* m_childroot = nullptr;
    Block* m_parent = nullptr;
    wxPoint m_pos;
    ToolInfo* m_tool = nullptr;
    wxBitmap* m_bitmap = nullptr;
    BlockValues m_params;
    int m_firstline = 0;
    int m_lastline = 0;
    wxString m_error;
    bool m_showerror = true;
    bool m_generated = false;

    // A head node.
    Block() = default;
    Block(const wxPoint& pos, ToolInfo* tool, bool showerror = true);
    // Releases the child list (head and members, depth first) and the image.
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool Insert(Block* block, Block* parent);
    bool Append(Block* block, Block* parent);
    void DeleteTree();
    bool Delete(Block* block);
    int ChildCount() const;
    int NestLevel() const;
    int BlockSequence() const;
    void SetBitmap(const wxBitmap* bitmap);
    wxSize GetOutline() const;

    // Adds the store fields that this list (nested lists included) names; a system symbol of the
    // target is no store field.
    void CollectVariables(wxArrayString* names, const SystemNames& system) const;
    // The media files the tree names, each path once (compared exactly), appended in tree order.
    // A file that is not there is named all the same, so that an export can say it is missing;
    // only a value that names no file and has the form of a store field's name is left out, as
    // the program reads that field for the file's name.
    void CollectFiles(wxArrayString* files) const;

    // Appends a block as the last child, creating the child list head on the first child.
    void AppendChild(Block* child);

    bool IsEvent() const;
    bool IsAction() const;
    bool IsFlow() const;
    bool IsStore() const;
    bool IsSameTool(const ToolInfo* tool) const;
    bool IsIfElse() const;
    bool IsIfNoElse() const;

    wxString GetToolCategory() const;
    wxString GetToolKey() const;
    wxString GetToolSyntax() const;
    wxString GetToolConfig() const;
    int GetId() const;

    wxString GetParameter(unsigned index) const;
    void SetParameter(unsigned index, const wxString& value);
    void SetErrorString(const wxString& text);
    const wxString& GetErrorString() const { return m_error; }

    Block* ChildRoot() const { return m_childroot; }
    Block* Next() const { return m_next; }
    Block* GetParent() const { return m_parent; }
    wxBitmap* GetBitmap() const { return m_bitmap; }
    ToolInfo* GetTool() const { return m_tool; }
    const wxPoint& GetPos() const { return m_pos; }
    void SetPos(const wxPoint& pos) { m_pos = pos; }
    bool ShowError() const { return m_showerror; }
    void SetShowError(bool show) { m_showerror = show; }

private:
    bool IsCategory(const wxString& category) const;
    bool IsFlowIf() const;
};
