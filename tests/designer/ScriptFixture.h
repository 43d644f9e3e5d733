// Helpers for tests of the file commands and of Build & Export: the designer started on a stage
// tree with the shipped target files and the stand-in tools beside it, worksheets written as
// block records, and commands sent as the toolbar sends them.
#pragma once

#include "DesignerFixture.h"
#include "FileBytes.h"
#include "Focus.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <functional>
#include <string>

// One block record as the worksheet writes it: kind, position, child count, values (in double
// quotes unless they are numbers).
inline std::string Record(const char* category, const char* key, int children,
                          std::initializer_list<const char*> values = {}, int x = 20, int y = 20)
{
    std::string r = std::to_string(KindIdentifier(category, key)) + "\t" + std::to_string(x) + " " +
                    std::to_string(y) + "\t" + std::to_string(children);
    for (const char* v : values) {
        const std::string text(v);
        const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        const bool number = text.find_first_not_of("0123456789", sign) == std::string::npos;
        r += number ? "\t" + text : "\t\"" + text + "\"";
    }
    return r + "\n";
}

inline void WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFFile f(path, "wb");
    f.Write(bytes.data(), bytes.size());
}

// Copies a built program into the stage's bin folder.
inline void InstallTool(const StageTree& stage, const char* name)
{
    wxCopyFile(wxString(TESSEL_STAGE_DIR) + "/bin/" + name, stage.bin + "/" + name, true);
    wxChmod(stage.bin + "/" + name, 0755);
}

// A small shell script in the stage's bin folder, standing in for a tool that misbehaves.
inline void InstallScript(const StageTree& stage, const char* name, const std::string& body)
{
    WriteBytes(stage.bin + "/" + name, "#!/bin/sh\n" + body);
    wxChmod(stage.bin + "/" + name, 0755);
}

// A target with kinds of the shipped demo boards, one to a palette page; "usb" adds the transfer
// and properties tools.
inline std::string BuildTarget(bool usb)
{
    return std::string("[Settings]\nLabel=Test board\n") +
           (usb ? "Transfer=srb-transfer\nProperties=srb-properties\n" : "") +
           "SysFunc=millis random buttons\n"
           "[Event]\nStartup=[at start-up]Runs once.\n"
           "[event:Startup]\n.type=boot\n.event=function main()\n"
           "[Action]\nPlay=[play]Plays a sound.\n"
           "[action:Play]\n.syntax=\"play($file, $Volume);\"\n"
           "Sound=[file:*.wav *.mp3]Sound file.\nVolume=[Volume:0~100@80]Loudness.\n"
           "[Flow]\nif=[if]Runs when true.\n"
           "[flow:if]\nField=[var]Field.\nTest=[oper:is>0,is_not>1@0]Compare.\n"
           "Value=[value:_>0,-1000~1000@0]Value.\n"
           "[Store]\nCopy=[copy]Copies a board value.\n"
           "[store:Copy]\n.syntax=\"[0]$var = $source;\"\nField=[var]Field.\n"
           "From=[source:_millis()>0,_buttons()>1@_millis()]Board value.\n";
}

// A press on the arrow beside the Save tool, let go on the item `id` of the Save menu that it
// opens, as a user picks "Save as..."; `shown` looks at the menu while it is on screen. Returns
// once `done` holds (what the item's command leads to); false when the menu never showed.
inline bool PickFromSaveMenu(BXFrame* frame, int id, const std::function<bool()>& done,
                             const std::function<void()>& shown = {})
{
    using namespace guitest;
    bool opened = false;
    auto onOpen = [&](wxMenuEvent& event) {
        event.Skip();
        if (event.GetMenu() != frame->GetSaveMenu())
            return;
        opened = true;
        frame->CallAfter([&] {
            wxRect item;
            if (!WaitFor([&] {
                    return !(item = MenuItemOnScreen(frame->GetSaveMenu(), id)).IsEmpty();
                })) {
                ADD_FAILURE() << "the Save menu never came on screen";
                return;
            }
            if (shown)
                shown();
            MoveNative(item.GetPosition() + item.GetSize() / 2);
            ButtonNative(false);
            // A release soon after the menu opened leaves it open.
            if (!MenuItemOnScreen(frame->GetSaveMenu(), id).IsEmpty()) {
                ButtonNative(true);
                ButtonNative(false);
            }
        });
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    wxAuiToolBar* toolbar = frame->m_toolBar;
    const wxRect tool = toolbar->GetToolRect(wxID_SAVE);
    EXPECT_TRUE(MoveMouse(toolbar, wxPoint(tool.GetRight() - 3, tool.y + tool.height / 2)));
    EXPECT_TRUE(MouseDown());
    EXPECT_TRUE(Await("what the menu's item leads to", done));
    // A press that no menu took is let go here.
    if (wxGetMouseState().LeftIsDown())
        MouseUp();
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    return opened;
}

class ScriptTest : public DesignerTest
{
protected:
    // The designer on the test board ("board", or "board-usb" with its tools).
    BXFrame* StartOn(const char* target)
    {
        const std::string zpd = BuildTarget(std::string(target) == "board-usb");
        stage.AddTarget(target, zpd);
        stage.WriteSettings(std::string("[Settings]\nTargetModel=") + target + "\n");
        BXFrame* frame = Start();
        // Let the window settle to its size before the worksheet gets blocks.
        if (frame)
            guitest::WaitFor([&] { return frame->StartUpDone(); });
        work = stage.root + "/work";
        wxMkdir(work);
        return frame;
    }

    static void Command(BXFrame* frame, int id)
    {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    static wxString Status(BXFrame* frame) { return frame->m_statusBar->GetStatusText(0); }

    static bool Unchanged(BXFrame* frame) { return !frame->GetHistory().IsChanged(); }

    wxString work; // a folder for scripts and exports
};
