// The worksheet tests' common ground: synthetic kind pictures whose every pixel says where it came
// from, a main window without a target, and the fixture that puts kinds and blocks on it.
#pragma once

#include "BXFrame.h"
#include "BXImages.h"
#include "BlockParamItems.h"
#include "BlockPictures.h"
#include "GuiTest.h"
#include "ScriptFile.h"
#include "Serialize.h"
#include "cfgKit.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Tags of the synthetic pictures (blue channel); red and green are the source x and y.
enum Tag {
    T_EVENT = 10,
    T_ACTION = 20,
    T_ACTION2 = 21,
    T_FLOW = 30,
    T_FLOW2 = 31,
    T_ELSE = 40,
    T_ELSE2 = 41,
    T_STORE = 50,
    T_STORE2 = 51,
    T_EVENT_TAIL = 60,
    T_FLOW_TAIL = 70,
    T_FLOW_TAIL2 = 71,
    T_ERROR = 90,
};

struct Origin {
    int tag; // 0: transparent
    int x, y;
};

// A kind picture of w x h whose pixel (x, y) is (x, y, tag). The socket notch (x 8-18, rows 0-5)
// is transparent; below the header (rows 26 on) only the bar and plug (x < 27) are opaque.
wxBitmap* Coded(int w, int h, int tag, bool kindShape = true);

// A main window without a target or settings; what it logs about missing files stays quiet.
BXFrame* NewFrame();

// Such a window drawn with coded feet and a coded warning triangle.
class CodedFrame : public BXFrame
{
public:
    CodedFrame();

private:
    static void Replace(wxBitmap*& mark, wxBitmap* coded);
};

Origin OriginAt(const wxImage& image, int x, int y);

// The worksheet of a shown window at its final place: the start-up ticks have placed the sashes
// (which moves and resizes it) and it has been painted there.
::testing::AssertionResult SheetSettled(BXFrame* frame);

std::string Describe(const Origin& o);

// The coded window with a kind of each category (flow twice, and else); blocks are put together
// on a sheet of the test's own, or made the window's worksheet from their records.
class Worksheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            wxLogNull quiet;
            frame = new CodedFrame;
        }
        event = AddKind("event", "start", T_EVENT, 0);
        action = AddKind("action", "play", T_ACTION, T_ACTION2);
        flow = AddKind("flow", "if", T_FLOW, T_FLOW2);
        elseKind = AddKind("flow", "else", T_ELSE, T_ELSE2);
        loop = AddKind("flow", "loop", T_FLOW, T_FLOW2);
        store = AddKind("store", "set", T_STORE, T_STORE2);
    }

    void TearDown() override
    {
        frame->ClearWorksheet();
        sheet.DeleteTree();
        frame->Destroy();
        guitest::Pump();
    }

    ToolInfo* AddKind(const char* category, const char* key, int tag, int tag2)
    {
        auto* t = new ToolInfo;
        t->category = category;
        t->key = key;
        t->id = KindIdentifier(category, key);
        t->width = 60;
        t->image = Coded(160, 32, tag);
        t->image2 = tag2 ? Coded(160, 32, tag2) : nullptr;
        frame->AddKind(t, nullptr);
        return t;
    }

    static void AddParam(ToolInfo* t, const char* key, const char* mask)
    {
        t->plabel.Add(key);
        t->pkey.Add(key);
        t->pmask.Add(mask);
        t->ptooltip.Add("");
        t->pdefault.Add("");
    }

    // A script on the test's sheet: blocks that the window's picture and geometry methods work
    // on, but that are not on its worksheet.
    Block* Top(ToolInfo* kind, int x = 100, int y = 100)
    {
        auto* b = new Block(wxPoint(x, y), kind);
        sheet.Append(b, nullptr);
        return b;
    }

    static Block* Child(Block* parent, ToolInfo* kind)
    {
        auto* b = new Block(wxPoint(0, 0), kind);
        parent->AppendChild(b);
        return b;
    }

    // Formats and composes every script of the sheet, as a rebuilt worksheet is.
    void Compose()
    {
        for (Block* top = sheet.m_next; top; top = top->m_next) {
            frame->FormatBlock(top, false);
            frame->UpdateBitmapTree(top);
        }
    }

    // The record of a block without values, as the worksheet text writes it: its kind, place and
    // child count, and an empty field per parameter of the kind.
    static wxString Rec(const ToolInfo* kind, int x, int y, int children = 0)
    {
        wxString r = wxString::Format("%d\t%d %d\t%d", kind->id, x, y, children);
        for (int i = 0; i < kind->ParameterCount(); ++i)
            r += "\t";
        return r + "\n";
    }

    // The window's top-level blocks, in order.
    std::vector<Block*> Scripts() const
    {
        std::vector<Block*> out;
        for (Block* b = frame->GetBlockRoot().m_next; b; b = b->m_next)
            out.push_back(b);
        return out;
    }

    static wxImage Picture(const Block* b)
    {
        return b->m_bitmap ? b->m_bitmap->ConvertToImage() : wxImage();
    }

    int CountBlocks() const { return (int)Scripts().size(); }

    Block sheet; // the test's own blocks
    BXFrame* frame = nullptr;
    ToolInfo* event = nullptr;
    ToolInfo* action = nullptr;
    ToolInfo* flow = nullptr;
    ToolInfo* elseKind = nullptr;
    ToolInfo* loop = nullptr;
    ToolInfo* store = nullptr;
};
