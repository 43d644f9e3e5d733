// The designer's main road in the real window, driven by simulated input: blocks dragged from the
// palettes, values set through their in-place editors, the script saved, Build & Export with a
// compiler error shown on the right block, the error corrected, the export to a memory-card folder
// with media and playlist, and once the transfer through the target's tool. The stand-in compiler
// and tools run as separate programs from the stage's bin folder.
#include "BXEditors.h"
#include "BXPropertiesAudio.h"
#include "CardExport.h"
#include "ScriptFile.h"
#include "ScriptFixture.h"
#include "ZelkCheck.h"

#include <wx/dragimag.h>
#include <wx/listbox.h>
#include <wx/utils.h>

using namespace guitest;

class MainRoad : public DesignerTest
{
protected:
    BXFrame* StartOn(const char* target)
    {
        for (const char* tool : {"zelkcc", "srb-transfer", "srb-properties"})
            InstallTool(stage, tool);
        stage.AddTarget(target,
                        ReadFileBytes(wxString(TESSEL_SOURCE_DIR) + "/target/" + target + ".zpd"));
        stage.WriteSettings(std::string("[Settings]\nTargetModel=") + target +
                            "\nframe=40 40 1100 800\nsplitter=300 300\n");
        frame = Start();
        if (!frame)
            return nullptr;
        // The start-up ticks place the remembered sashes, which give the worksheet its place.
        EXPECT_TRUE(Await("the remembered sashes placed at 300 and 300", [&] {
            return frame->StartUpDone() && frame->m_splitterFrame->GetSashPosition() == 300 &&
                   frame->m_splitterPanel->GetSashPosition() == 300;
        }));
        sheet = frame->m_panelWorksheet;
        EXPECT_TRUE(AwaitPainted(sheet));
        work = stage.root + "/work";
        wxMkdir(work);
        return frame;
    }

    void TearDown() override
    {
        if (wxGetMouseState().LeftIsDown())
            MouseUp();
        DesignerTest::TearDown();
    }

    wxPoint OnSheet(const wxPoint& pt) const { return sheet->CalcScrolledPosition(pt); }

    // Drags a kind from its palette page so that the drag image's top-left corner is let go at
    // worksheet position topLeft.
    void DropFromPalette(const char* category, const char* key, const wxPoint& topLeft)
    {
        const char* pages[] = {"event", "action", "flow", "store"};
        for (size_t i = 0; i < 4; ++i)
            if (std::string(pages[i]) == category)
                frame->m_notebook->SetSelection(i);
        wxWindow* entry = wxWindow::FindWindowById(KindIdentifier(category, key), frame);
        ASSERT_NE(entry, nullptr) << category << ":" << key;
        ASSERT_TRUE(AwaitPainted(entry->GetParent())) << "the palette page of " << key;
        ASSERT_TRUE(MoveInSteps(entry, wxPoint(20, 10), 1));
        ASSERT_TRUE(MouseDown());
        ASSERT_TRUE(frame->GetDrag().Dragging()) << "a press on a palette entry starts a drag";
        MoveInSteps(sheet, OnSheet(topLeft + wxPoint(20, 10)));
        ASSERT_TRUE(MouseUp());
        ASSERT_TRUE(Await("the end of the drag", [&] { return !frame->GetDrag().Dragging(); }));
    }

    // Clicks the value box of parameter `index`; the editor that opens is filled by `fill` while it
    // runs for real, then its OK button is pressed.
    void EditField(Block* block, int index, const std::function<void(wxDialog*)>& fill)
    {
        wxRect field;
        for (int x = 0; x < block->m_bitmap->GetWidth() && field.IsEmpty(); ++x)
            if (frame->BlockParamIndex(block, wxPoint(x, 10), &field) != index)
                field = wxRect();
        ASSERT_FALSE(field.IsEmpty()) << "value box " << index;
        ModalAnswers answers;
        answers.Then([&](wxDialog* dialog) {
            dialog->CallAfter([dialog, &fill] {
                fill(dialog);
                for (wxWindow* w : dialog->GetChildren())
                    if (w->GetId() == wxID_OK) {
                        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                        ok.SetEventObject(w);
                        w->GetEventHandler()->ProcessEvent(ok);
                    }
            });
            return (int)wxID_NONE; // shown for real
        });
        Click(sheet, OnSheet(frame->BlockAbsPos(block) + field.GetPosition() +
                             wxPoint(field.width / 2, field.height / 2)));
        EXPECT_TRUE(WaitFor([&] { return answers.Pending() == 0u; }));
        Pump(); // what the editor's end queued has run
    }

    static std::function<void(wxDialog*)> Combo(const wxString& text)
    {
        return [text](wxDialog* d) {
            if (auto* combo = dynamic_cast<BXEditCombo*>(d))
                combo->m_combo->SetValue(text);
            else
                ADD_FAILURE() << "not the combo editor";
        };
    }

    static std::function<void(wxDialog*)> Path(const wxString& path)
    {
        return [path](wxDialog* d) {
            if (auto* editor = dynamic_cast<BXEditPath*>(d))
                editor->m_pathPicker->SetPath(path);
            else
                ADD_FAILURE() << "not the path editor";
        };
    }

    void Key(int key, int modifiers = wxMOD_NONE)
    {
        ASSERT_TRUE(FocusAndWait(frame, sheet));
        ASSERT_TRUE(PressKey(key, modifiers));
    }

    Block* Event() const { return frame->GetBlockRoot().m_next; }
    Block* Child(int n) const
    {
        Block* b = Event() && Event()->m_childroot ? Event()->m_childroot->m_next : nullptr;
        while (b && n-- > 0)
            b = b->m_next;
        return b;
    }

    BXFrame* frame = nullptr;
    wxScrolledWindow* sheet = nullptr;
    wxString work;
};

TEST_F(MainRoad, BuildFailsOnTheBlockThenExportsToTheMemoryCard)
{
    ASSERT_NE(StartOn("srboard"), nullptr);
    const wxString bell = work + "/bell.wav";
    const wxString song = work + "/song.mp3";
    WriteBytes(bell, "RIFF bell bytes");
    WriteBytes(song, "ID3 song bytes");

    // An event, a "copy" inside it and a "play" after the copy.
    DropFromPalette("event", "Startup", wxPoint(96, 96));
    ASSERT_NE(Event(), nullptr);
    const wxPoint e = frame->BlockAbsPos(Event());
    DropFromPalette("store", "Copy", e + wxPoint(1, 7));
    ASSERT_NE(Child(0), nullptr);
    DropFromPalette("action", "Play", wxPoint(e.x + 1, frame->BlockAbsPos(Child(0)).y + 22));
    ASSERT_NE(Child(1), nullptr);
    EXPECT_EQ(Child(0)->GetId(), KindIdentifier("store", "Copy"));
    EXPECT_EQ(Child(1)->GetId(), KindIdentifier("action", "Play"));

    // Values through the editors; the copy's board value is missing an operand.
    EditField(Child(0), 0, Combo("x"));
    EditField(Child(0), 1, Combo("buttons()+"));
    EditField(Child(1), 0, Path(bell));
    EXPECT_EQ(Child(0)->GetParameter(0), "x");
    EXPECT_EQ(Child(0)->GetParameter(1), "buttons()+");
    EXPECT_EQ(Child(1)->GetParameter(0), bell);

    // Ctrl+S: the path is asked for and the file holds the program and the worksheet.
    ChooserAnswers chooser;
    chooser.Then(work + "/road");
    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return wxFileExists(work + "/road.zlk"); }));
    EXPECT_EQ(frame->GetTitle(), "Tessel [srboard] - road");
    const std::string saved = ReadFileBytes(work + "/road.zlk");
    EXPECT_NE(saved.find("\n    n_x = buttons()+;\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\n    play(\"" + CardMediaPath("bell.wav").ToStdString() + "\", 80);\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(LoadScript(work + "/road.zlk", nullptr), "[srboard]\n" + frame->SerializeAll(true));

    // F7: the compiler's message lands on the copy block, and the dialog lists its output.
    {
        ModalAnswers answers;
        wxArrayString listed;
        answers.Then([&](wxDialog* d) {
            for (wxWindow* w : d->GetChildren())
                if (auto* list = dynamic_cast<wxListBox*>(w))
                    listed = list->GetStrings();
            return (int)wxID_OK;
        });
        Key(WXK_F7);
        ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; }));
        const std::vector<zelk::Message> expected = zelk::Check(ReadFileBytes(work + "/road.zlk"));
        ASSERT_EQ(expected.size(), 1u);
        ASSERT_EQ(listed.GetCount(), 1u);
        EXPECT_EQ(listed[0], zelk::Format((work + "/road.zlk").utf8_str().data(), expected[0]));
        EXPECT_EQ(Child(0)->GetErrorString(), "A parameter has invalid content");
        EXPECT_EQ(Child(1)->GetErrorString(), "");
        EXPECT_TRUE(ShowsWarning(frame, Child(0)));
        EXPECT_FALSE(ShowsWarning(frame, Child(1)));
        EXPECT_EQ(chooser.Asked(), 1) << "no export folder was asked for";
    }

    // Corrected through the editor, and a song for the playlist through Properties.
    EditField(Child(0), 1, Combo("millis()"));
    EXPECT_EQ(Child(0)->GetErrorString(), "") << "an edit empties the warning";
    ModalAnswers answers;
    answers.Then([&](wxDialog* d) {
        auto* dialog = dynamic_cast<BXPropertiesAudio*>(d);
        if (!dialog)
            return (int)wxID_CANCEL;
        dialog->CallAfter([dialog, song] {
            wxFileDirPickerEvent picked(wxEVT_FILEPICKER_CHANGED, dialog->m_filePicker,
                                        dialog->m_filePicker->GetId(), song);
            dialog->m_filePicker->GetEventHandler()->ProcessEvent(picked);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->m_sdbSizerOK);
            dialog->m_sdbSizerOK->GetEventHandler()->ProcessEvent(ok);
        });
        return (int)wxID_NONE;
    });
    Click(frame->m_toolBar,
          frame->m_toolBar->GetToolRect(wxID_PROPERTIES).GetPosition() + wxPoint(8, 8));
    ASSERT_TRUE(WaitFor([&] { return answers.Pending() == 0u; }));
    ASSERT_EQ(frame->GetPlaylistFiles().GetCount(), 1u);

    // F7 again: saved, built and exported to the card.
    const wxString card = work + "/card";
    wxMkdir(card);
    chooser.Then(card);
    Key(WXK_F7);
    ASSERT_TRUE(WaitFor([&] {
        return frame->m_statusBar->GetStatusText(0) == "Script was successfully exported";
    }));
    const std::string script = ReadFileBytes(work + "/road.zlk");
    EXPECT_NE(script.find("\n    n_x = millis();\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\n//- -2\t" + std::string(song.utf8_str()) + "\n"), std::string::npos);
    const wxString media = card + "/" + CardMediaFolder;
    EXPECT_EQ(ReadFileBytes(card + "/" + ProgramFileName), zelk::Compile(script));
    EXPECT_EQ(ReadFileBytes(media + "/bell.wav"), "RIFF bell bytes");
    EXPECT_EQ(ReadFileBytes(media + "/song.mp3"), "ID3 song bytes");
    EXPECT_EQ(ReadFileBytes(media + "/" + PlaylistFileName),
              "[Playlist]\nFile1=" + CardMediaPath("song.mp3").ToStdString() +
                  "\nNumberOfEntries=1\nVersion=2\n");
}

TEST_F(MainRoad, BuildGoesThroughTheTransferTool)
{
    ASSERT_NE(StartOn("srboard-usb"), nullptr);
    const wxString board = work + "/board";
    wxMkdir(board);
    wxSetEnv("SRB_TRANSFER_DIR", board);

    DropFromPalette("event", "Button", wxPoint(96, 96));
    ASSERT_NE(Event(), nullptr);
    DropFromPalette("action", "Wait", frame->BlockAbsPos(Event()) + wxPoint(1, 7));
    ASSERT_NE(Child(0), nullptr);
    EditField(Child(0), 0, Combo("1500"));
    EXPECT_EQ(Child(0)->GetParameter(0), "1500");

    ChooserAnswers chooser;
    chooser.Then(work + "/usb"); // F7 on a new script asks where to save it first
    Key(WXK_F7);
    ASSERT_TRUE(WaitFor([&] {
        return frame->m_statusBar->GetStatusText(0) == "Script was successfully exported";
    }));
    wxUnsetEnv("SRB_TRANSFER_DIR");
    const std::string script = ReadFileBytes(work + "/usb.zlk");
    EXPECT_NE(script.find("\n        wait(1500);\n"), std::string::npos) << script;
    EXPECT_EQ(ReadFileBytes(board + "/startup.vxe"), zelk::Compile(script));
    EXPECT_EQ(chooser.Asked(), 1);
}
