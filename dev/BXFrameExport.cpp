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
#include <wx/busyinfo.h>
#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Runs a program synchronously with each argument passed on as it stands (no shell). Captured:
// its error output is kept (a bounded part of it) while the windows stay painted; otherwise the
// program's output goes where the designer's goes.
ProgramRun Run(const std::vector<wxString>& args, bool capture)
{
    ProgramRun result;
    // A program that is not there cannot start; asking the system anyway would only have the
    // forked child complain on our error output.
    if (args.empty() || !wxFileName::IsFileExecutable(args[0]))
        return result;
    if (capture)
        return RunProgram(args, [] {
            if (wxTheApp)
                wxTheApp->Yield(true);
        });
    std::vector<const wchar_t*> argv;
    for (const wxString& a : args)
        argv.push_back(a.wc_str());
    argv.push_back(nullptr);
    // The callers disable the windows themselves, around the busy notice.
    result.status = wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NODISABLE);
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

// The busy notice while an external program runs, with every window of the designer disabled.
class BusyRun
{
public:
    BusyRun(wxWindow* parent, const wxString& what, const wxString& script) : m_parent(parent)
    {
        m_info.reset(
            new wxBusyInfo(wxBusyInfoFlags()
                               .Parent(parent)
                               .Icon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_OTHER))
                               .Title("<b>" + what + " " + EscapeMarkup(script) + "</b>")
                               .Text("Please wait...")
                               .Foreground(*wxWHITE)
                               .Background(*wxBLACK)
                               .Transparency(204)));
        m_disabler.reset(new wxWindowDisabler(true));
    }
    ~BusyRun()
    {
        m_info.reset();
        m_disabler.reset();
        m_parent->Raise();
    }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

private:
    wxWindow* m_parent;
    std::unique_ptr<wxBusyInfo> m_info;
    std::unique_ptr<wxWindowDisabler> m_disabler;
};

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
    const wxString output = folder.Path() + "/startup.vxe";
    const wxString exeFolder = theApp ? theApp->ExeFolder : wxString();

    ProgramRun build;
    {
        BusyRun busy(this, "Building", ScriptName(ActiveScript));
        build =
            Run({exeFolder + "/zelkcc", "-T" + TargetName, "-w206", "-o:" + output, ActiveScript},
                true);
    }
    if (build.NotStarted()) {
        ShowError("Zelk compiler could not be started.\nPlease check the installation.");
        return;
    }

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
    ProgramRun transfer;
    {
        BusyRun busy(this, "Transferring", ScriptName(ActiveScript));
        transfer = Run({exeFolder + "/" + TransferTool, program}, true);
    }
    if (transfer.NotStarted()) {
        ShowError("Transfer utility could not be started.\nPlease check the installation.");
        return;
    }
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
        if (Run({exeFolder + "/" + PropertiesTool}, false).NotStarted())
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
