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

Origin OriginAt(const wxImage& image, int x, int y);

// The worksheet of a shown window at its final place: the start-up ticks have placed the sashes
// (which moves and resizes it) and it has been painted there.
::testing::AssertionResult SheetSettled(BXFrame* frame);

std::string Describe(const Origin& o);

class Worksheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = NewFrame();
        ReplaceMark(frame->EventTail, Coded(21, 6, T_EVENT_TAIL, false));
        ReplaceMark(frame->FlowTail, Coded(160, 18, T_FLOW_TAIL, false));
        ReplaceMark(frame->FlowTail2, Coded(160, 18, T_FLOW_TAIL2, false));
        ReplaceMark(frame->ErrorMark, Coded(25, 23, T_ERROR, false));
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
        frame->ToolDeleteAll();
        frame->Destroy();
        guitest::Pump();
    }

    static void ReplaceMark(wxBitmap*& mark, wxBitmap* coded)
    {
        delete mark;
        mark = coded;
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
        t->next = frame->ToolList.next;
        frame->ToolList.next = t;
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

    Block* Top(ToolInfo* kind, int x = 100, int y = 100)
    {
        auto* b = new Block(wxPoint(x, y), kind);
        frame->BlockRoot.Append(b, nullptr);
        return b;
    }

    static Block* Child(Block* parent, ToolInfo* kind)
    {
        auto* b = new Block(wxPoint(0, 0), kind);
        parent->AppendChild(b);
        return b;
    }

    // Formats and composes every script, as a rebuilt worksheet is.
    void Compose()
    {
        for (Block* top = frame->BlockRoot.m_next; top; top = top->m_next) {
            frame->FormatBlock(top, false);
            frame->UpdateBitmapTree(top);
        }
    }

    static wxImage Picture(const Block* b)
    {
        return b->m_bitmap ? b->m_bitmap->ConvertToImage() : wxImage();
    }

    int CountBlocks() const
    {
        int n = 0;
        for (Block* b = frame->BlockRoot.m_next; b; b = b->m_next)
            ++n;
        return n;
    }

    BXFrame* frame = nullptr;
    ToolInfo* event = nullptr;
    ToolInfo* action = nullptr;
    ToolInfo* flow = nullptr;
    ToolInfo* elseKind = nullptr;
    ToolInfo* loop = nullptr;
    ToolInfo* store = nullptr;
};
