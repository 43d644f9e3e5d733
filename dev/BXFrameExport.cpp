// Build & Export: the compiler run, its messages mapped back to the blocks, the export to a folder
// (memory card) or through the target's transfer tool; and the Properties command.
#include "BXFrame.h"

#include "BXApp.h"
#include "BXPropertiesAudio.h"
#include "CardExport.h"
#include "CompilerMessages.h"
#include "FileChooser.h"
#include "ProgramRun.h"
#include "ScriptFile.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Runs the properties tool synchronously with each argument passed on as it stands (no shell);
// its output goes where the designer's goes.
ProgramRun RunUncaptured(const std::vector<wxString>& args)
{
    ProgramRun result;
    // A program that is not there cannot start; asking the system anyway would only have the
    // forked child complain on our error output.
    if (args.empty() || !wxFileName::IsFileExecutable(args[0]))
        return result;
    std::vector<const wchar_t*> argv;
    for (const wxString& a : args)
        argv.push_back(a.wc_str());
    argv.push_back(nullptr);
    const long status = wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NODISABLE);
    // The toolkit's failure value; what the tool itself returns is not looked at.
    result.started = (unsigned long)status <= 254;
    result.status = status;
    return result;
}

// A folder of our own for one build's compiled program: a new name that no one else can guess or
// have made first, readable only by us, removed with everything in it when the command ends.
class BuildFolder
{
public:
    BuildFolder()
    {
        wxString base = wxStandardPaths::Get().GetTempDir();
        if (base.empty())
            base = "/tmp";
        std::string templ = std::string(base.fn_str()) + "/tessel-build-XXXXXX";
        if (::mkdtemp(&templ[0]))
            m_path = wxString(templ.c_str(), wxConvFile);
        else
            m_reason = wxString::Format("%s (%s)", base, wxString(std::strerror(errno)));
    }
    ~BuildFolder()
    {
        if (!m_path.empty())
            wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }
    BuildFolder(const BuildFolder&) = delete;
    BuildFolder& operator=(const BuildFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }
    const wxString& Path() const { return m_path; }
    const wxString& Reason() const { return m_reason; }

private:
    wxString m_path;
    wxString m_reason;
};

// A text shown inside markup as it stands: a script named "<i>a&b" must not change the notice.
wxString EscapeMarkup(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The notice shown while the compiler or the transfer tool runs, with every other window of the
// designer disabled. Its Cancel button (or Escape, or closing it) stops the program and everything
// it started; the notice stays until they have ended.
class BusyNotice : public wxDialog
{
public:
    BusyNotice(wxWindow* parent, const wxString& title, ProgramRunner& runner)
        : wxDialog(parent, wxID_ANY, "Tessel Designer", wxDefaultPosition, wxDefaultSize,
                   wxBORDER_SIMPLE),
          m_runner(runner)
    {
        SetBackgroundColour(*wxBLACK);
        SetForegroundColour(*wxWHITE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticBitmap(this, wxID_ANY,
                                      wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_OTHER)),
                   wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP).Centre());
        auto* heading = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition,
                                         wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
        heading->SetFont(heading->GetFont().Scaled(2));
        heading->SetLabelMarkup(title);
        sizer->Add(heading, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP).Expand());
        m_text = new wxStaticText(this, wxID_ANY, "Please wait...", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
        sizer->Add(m_text, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP).Expand());
        m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
        sizer->Add(m_cancel, wxSizerFlags().DoubleBorder().Centre());
        for (wxWindow* w : {(wxWindow*)heading, (wxWindow*)m_text}) {
            w->SetForegroundColour(*wxWHITE);
            w->SetBackgroundColour(*wxBLACK);
        }
        SetSizerAndFit(sizer);
        SetMinSize(wxSize(400, -1));
        Fit();
        CentreOnParent();
        SetTransparent(204);

        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { StopRun(); }, wxID_CANCEL);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            if (event.CanVeto())
                event.Veto();
            StopRun();
        });
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // Most of each tick goes to reading the program's output, so that it never waits
            // long for room in the pipe; the rest keeps the windows painted and the button live.
            if (m_runner.Poll(10)) {
                m_timer.Stop();
                if (m_loop.IsRunning())
                    m_loop.Exit();
            }
        });
    }

    // Shows the notice and runs a loop of its own until the program has ended.
    void Run()
    {
        Show();
        wxWindowDisabler others(this);
        m_cancel->SetFocus();
        m_timer.Start(20);
        if (!m_runner.Poll(0))
            m_loop.Run();
        m_timer.Stop();
    }

private:
    void StopRun()
    {
        if (m_runner.Stopping())
            return;
        m_runner.Stop();
        m_text->SetLabel("Stopping...");
        m_cancel->Disable();
    }

    ProgramRunner& m_runner;
    wxStaticText* m_text = nullptr;
    wxButton* m_cancel = nullptr;
    wxTimer m_timer;
    wxGUIEventLoop m_loop;
};

// Runs the compiler or the transfer tool under the busy notice.
ProgramRun RunBusy(wxWindow* parent, const wxString& what, const wxString& script,
                   const std::vector<wxString>& args)
{
    ProgramRunner runner(args);
    if (runner.Started()) {
        BusyNotice notice(parent, "<b>" + what + " " + EscapeMarkup(script) + "</b>", runner);
        notice.Run();
    }
    parent->Raise();
    return runner.Result();
}

wxString ScriptName(const wxString& path)
{
    wxString name = path.AfterLast('/');
    if (name.Find('.', true) != wxNOT_FOUND)
        name = name.BeforeLast('.');
    return name;
}

// The list of the compiler's output. The toolkit makes a list as tall as its lines, and a list of
// one or two lines is too short for its own scroll bar, which the toolkit then reports on the
// terminal: the list keeps the room of several lines.
class CompilerMessageList : public wxSingleChoiceDialog
{
public:
    CompilerMessageList(wxWindow* parent, const wxArrayString& lines)
        : wxSingleChoiceDialog(parent,
                               "The script cannot run because of errors in the blocks.\n"
                               "Please review these (look for the \"Warning!\" triangle).",
                               "Tessel Designer", lines, nullptr,
                               wxDEFAULT_DIALOG_STYLE | wxOK | wxCENTRE | wxRESIZE_BORDER)
    {
        if (m_listbox && GetSizer()) {
            m_listbox->SetMinSize(wxSize(-1, std::max(m_listbox->GetBestSize().y, 150)));
            GetSizer()->SetSizeHints(this);
            Centre(wxBOTH);
        }
    }

    // Enter can reach the list both as the activation of its line and as the dialog's default
    // button; whichever comes first ends the dialog, and a later one finds it ended.
    void EndModal(int code) override
    {
        if (IsModal())
            wxSingleChoiceDialog::EndModal(code);
    }
};

void ShowError(const wxString& text)
{
    wxMessageBox(text, "Tessel Designer", wxOK | wxICON_ERROR);
}

// Says so when a run did not end by itself: the program could not be started, was stopped by
// the user, or was ended by a signal (a crash), then with the start of what it wrote. False when
// it ended by itself, whatever its exit code.
bool ReportedBrokenRun(const ProgramRun& run, const wxString& program, const wxString& notStarted,
                       const wxString& stopped)
{
    if (run.NotStarted()) {
        ShowError(notStarted);
        return true;
    }
    if (run.stopped) {
        ShowError(stopped);
        return true;
    }
    if (run.signal == 0)
        return false;
    wxString text = EndedBySignal(program, run.signal);
    const wxString output = OutputExcerpt(run);
    if (!output.empty())
        text += "\n\nIts error output:\n" + output;
    ShowError(text);
    return true;
}

} // namespace

Block* BXFrame::FindBlockLine(const Block* head, int line)
{
    return ::FindBlockLine(head, line);
}

int BXFrame::MarkCompilerMessages(const wxArrayString& lines)
{
    return ::MarkCompilerMessages(&BlockRoot, lines);
}

void BXFrame::OnExport(wxCommandEvent& WXUNUSED(event))
{
    // Whichever way the command ends, the keys F1, F7, Ctrl+S ... must reach this window again.
    KeyboardKeeper keyboard(this);
    // Only this run's success may stand on the status bar: whichever way it fails, the text of
    // an earlier export is gone.
    SetStatus(wxString());
    // Without a target there is nothing to build for: say why instead of running the compiler.
    if (!TargetProblem.empty()) {
        ShowError(TargetProblem);
        return;
    }
    SetBlockFocus(nullptr, true);
    const int answer = CheckSave(true);
    if (answer == wxCANCEL)
        return;
    // A script that could not be written must not be built from an older file.
    if (answer == wxYES && !WriteScript())
        return;

    BuildFolder folder;
    if (!folder.Ok()) {
        ShowError("No folder for the compiled program could be made in\n" + folder.Reason());
        return;
    }
    const wxString output = folder.Path() + "/" + ProgramFileName;
    const wxString exeFolder = theApp ? theApp->ExeFolder : wxString();

    const ProgramRun build =
        RunBusy(this, "Building", ScriptName(ActiveScript),
                {exeFolder + "/zelkcc", "-T" + TargetName, "-w206", "-o:" + output, ActiveScript});
    // Its output goes with the build folder: nothing of a stopped or broken build is used.
    if (ReportedBrokenRun(build, "Zelk compiler",
                          "Zelk compiler could not be started.\nPlease check the installation.",
                          "The build was stopped.\nNothing was exported."))
        return;

    if (MarkCompilerMessages(build.errors) > 0) {
        wxArrayString listed = build.errors;
        if (build.cut)
            listed.Add("(The rest of the compiler's output is left out.)");
        CompilerMessageList dialog(this, listed);
        dialog.ShowModal();
        m_panelWorksheet->Refresh(true);
        return;
    }

    if (!wxFileExists(output)) {
        wxString text = wxString::Format("The Zelk compiler ended without writing the compiled "
                                         "program (status %ld).",
                                         build.status);
        if (!build.errors.IsEmpty())
            text += "\n" + build.errors[0];
        ShowError(text);
        return;
    }

    if (TransferTool.empty())
        ExportToFolder(output);
    else
        RunTransfer(output);
}

void BXFrame::ExportToFolder(const wxString& program)
{
    const wxString chosen = ChooseFolder(this, "Export folder (memory card)", ExportPath,
                                         wxDD_DEFAULT_STYLE | wxRESIZE_BORDER);
    if (chosen.empty())
        return;
    ExportPath = chosen;
    wxString folder = chosen;
    if (!folder.EndsWith("/"))
        folder += "/";

    CardContent content;
    content.program = program;
    BlockRoot.CollectFiles(&content.media);
    for (const wxString& f : PlaylistFiles)
        content.media.Add(f);
    content.playlist = PlaylistFiles;
    content.withPlaylist = PlaylistOption && !PlaylistFiles.IsEmpty();
    const wxArrayString failures = ExportToCard(folder, content);

    if (!failures.IsEmpty()) {
        wxString text = "The script was not exported completely. These steps failed:";
        for (const wxString& f : failures)
            text += "\n- " + f;
        ShowError(text);
        return;
    }
    SetStatus("Script was successfully exported");
}

void BXFrame::RunTransfer(const wxString& program)
{
    const wxString exeFolder = theApp ? theApp->ExeFolder : wxString();
    const ProgramRun transfer = RunBusy(this, "Transferring", ScriptName(ActiveScript),
                                        {exeFolder + "/" + TransferTool, program});
    // What the tool wrote onto the board before it was stopped cannot be taken back.
    if (ReportedBrokenRun(
            transfer, "Transfer utility",
            "Transfer utility could not be started.\nPlease check the installation.",
            "The transfer was stopped.\nThe board may not hold the complete program."))
        return;
    if (!transfer.errors.IsEmpty()) {
        ShowError("Transfer failed with message:\n" + transfer.errors[0]);
        return;
    }
    // A tool that fails without a word has still failed.
    if (transfer.status != 0) {
        ShowError(wxString::Format("Transfer failed with message:\nThe transfer utility ended "
                                   "with status %ld.",
                                   transfer.status));
        return;
    }
    SetStatus("Script was successfully exported");
}

void BXFrame::OnProperties(wxCommandEvent& WXUNUSED(event))
{
    KeyboardKeeper keyboard(this);
    if (!PropertiesTool.empty()) {
        wxBusyCursor busy;
        const wxString exeFolder = theApp ? theApp->ExeFolder : wxString();
        if (RunUncaptured({exeFolder + "/" + PropertiesTool}).NotStarted())
            ShowError("The \"Properties\" tool could not be started.\nPlease check the "
                      "installation.");
        return;
    }

    BXPropertiesAudio dialog(this);
    dialog.SetOptionPlaylist(PlaylistOption);
    dialog.SetFileList(PlaylistFiles);
    if (dialog.ShowModal() == wxID_OK) {
        PlaylistOption = dialog.m_playlist;
        PlaylistFiles = dialog.m_files;
        // A step of its own when it changed something, which Undo takes back like any other.
        RecordChange();
        SetStatus("Properties edited and saved");
    } else {
        SetStatus(wxString());
    }
}
