// Smoke tests of what users run: the programs are installed with `cmake --install` into a
// temporary prefix and started from there, each with a fresh HOME, as separate processes. Their
// real top-level windows are awaited by title on the X display and closed as a window manager
// closes them; both must end with status 0 and write no toolkit warning. Where the tests run as
// root, the installed configurator also meets the relay simulator inside a private mount
// namespace, where a made-up USB device tree and a /dev entry lead to the simulator.
//
// What a window shows is compared with a reference: the configurator's own window class, built in
// this process from the library the program links, with the texts the grid must show. The two
// are the same code on the same display with the same fonts, so their grid cells match pixel for
// pixel when the program shows those texts.
#include "FakeSystem.h"
#include "GuiTest.h"
#include "K5194ConfigAppFrame.h"
#include "XWindows.h"
#include "device.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/process.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace guitest;

namespace
{

// A folder of our own under TMPDIR (which the test runner makes fresh and removes).
wxString MakeFolder(const char* name)
{
    wxString tmp;
    if (!wxGetEnv("TMPDIR", &tmp) || tmp.empty())
        tmp = "/tmp";
    std::string pattern = (tmp + "/" + name + ".XXXXXX").ToStdString();
    return mkdtemp(pattern.data()) ? wxString(pattern) : wxString();
}

bool WriteText(const wxString& path, const wxString& text)
{
    wxFFile f(path, "w");
    return f.IsOpened() && f.Write(text);
}

// Lines of the error output that the toolkit writes when a window is used wrongly.
std::string ToolkitWarnings(const std::string& err)
{
    std::string found;
    size_t at = 0;
    while (at < err.size()) {
        size_t end = err.find('\n', at);
        if (end == std::string::npos)
            end = err.size();
        const std::string line = err.substr(at, end - at);
        if (line.find("Gtk-CRITICAL") != std::string::npos ||
            line.find("Gtk-WARNING") != std::string::npos)
            found += line + "\n";
        at = end + 1;
    }
    return found;
}

// A program started as a child process, its output collected while the tests wait. It leads a
// process group of its own, and whatever of it still runs when this object goes (a test ended
// early, or a program that only stops when told) is killed with everything it started.
class Child : public wxProcess
{
public:
    Child() : wxProcess(wxPROCESS_REDIRECT) {}
    ~Child() override
    {
        if (m_pid > 0 && !m_done) {
            kill(-static_cast<pid_t>(m_pid), SIGKILL);
            // Reaped here, so that the toolkit never reports its end to a destroyed object.
            EXPECT_TRUE(WaitExit(30000)) << "process " << m_pid << " did not end when killed";
        }
    }

    // Starts argv with the environment of the tests, changed by `env`.
    bool Start(const std::vector<wxString>& argv, const std::map<wxString, wxString>& env = {})
    {
        wxExecuteEnv e;
        wxGetEnvMap(&e.env);
        for (const auto& kv : env)
            e.env[kv.first] = kv.second;
        std::vector<const wchar_t*> args;
        for (const wxString& a : argv)
            args.push_back(a.wc_str());
        args.push_back(nullptr);
        m_pid = wxExecute(args.data(), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER, this, &e);
        return m_pid > 0;
    }

    void Drain()
    {
        Read(GetInputStream(), out);
        Read(GetErrorStream(), err);
    }

    bool WaitExit(int ms)
    {
        return WaitFor(
            [&] {
                Drain();
                return m_done;
            },
            ms);
    }

    void OnTerminate(int, int status) override
    {
        Drain();
        m_status = status;
        m_done = true;
    }

    long Pid() const { return m_pid; }
    bool Done() const { return m_done; }
    int Status() const { return m_status; }

    std::string out, err;

private:
    static void Read(wxInputStream* s, std::string& to)
    {
        char buffer[4096];
        while (s && s->CanRead()) {
            s->Read(buffer, sizeof buffer);
            const size_t n = s->LastRead();
            if (n == 0)
                break;
            to.append(buffer, n);
        }
    }

    long m_pid = 0;
    bool m_done = false;
    int m_status = -1;
};

// The shown top-level window of the child with this title.
bool AwaitWindow(Child& child, const std::string& title, xwin::Window* found, int ms = 30000)
{
    return WaitFor(
               [&] {
                   child.Drain();
                   const std::vector<xwin::Window> w = xwin::FindByTitle(title, child.Pid());
                   if (!w.empty())
                       *found = w[0];
                   return !w.empty() || child.Done();
               },
               ms) &&
           found->id != 0;
}

// The configurator's main window with the grid texts it must show; the device discovery of
// this process looks at an empty tree, so its own first scan finds nothing.
class ReferenceWindow
{
public:
    explicit ReferenceWindow(const std::vector<wxString>& texts)
    {
        m_empty = MakeFolder("empty-usb");
        FakeFolders(m_empty.utf8_str(), m_empty.utf8_str());
        m_frame = new Frame;
        m_frame->Move(0, 700); // apart from the program's window, which opens near the middle
        m_ok = ShowAndWait(m_frame) &&
               WaitFor([&] { return m_frame->Grid()->GetCellValue(0, 0) == "Not detected"; });
        for (int row = 0; row < 5 && row < (int)texts.size(); ++row)
            m_frame->Grid()->SetCellValue(row, 0, texts[row]);
        m_ok = m_ok && Repaint(m_frame->Grid()->GetGridWindow());
        const std::vector<xwin::Window> w =
            xwin::FindByTitle("K5194 Relay Configuration", (long)getpid());
        m_ok = m_ok && w.size() == 1;
        if (m_ok)
            m_window = w[0];
    }
    ~ReferenceWindow()
    {
        EXPECT_TRUE(DestroyAndWait(m_frame));
        FakeFolders(nullptr, nullptr);
        wxFileName::Rmdir(m_empty, wxPATH_RMDIR_RECURSIVE);
    }

    bool Ok() const { return m_ok; }

    // The inside of the information cells (the cell frame and cursor left out), relative to the
    // top-left corner of the window.
    std::vector<wxRect> Cells() const
    {
        std::vector<wxRect> cells;
        wxGrid* grid = m_frame->Grid();
        const wxPoint area = grid->GetGridWindow()->GetScreenPosition();
        for (int row = 0; row < 5; ++row) {
            wxRect r = grid->CellToRect(row, 0);
            r.Offset(area.x - m_window.x, area.y - m_window.y);
            r.Deflate(3);
            cells.push_back(r);
        }
        return cells;
    }

    // Pixels of the reference cells, read from the screen like the program's.
    std::vector<std::vector<unsigned char>> Pixels() const
    {
        Pump();
        std::vector<std::vector<unsigned char>> p;
        for (const wxRect& r : Cells())
            p.push_back(xwin::Grab(m_window.id, r.x, r.y, r.width, r.height));
        return p;
    }

private:
    struct Frame : K5194ConfigAppFrame {
        Frame() : K5194ConfigAppFrame(nullptr) {}
        wxGrid* Grid() const { return m_gridInfo; }
    };
    Frame* m_frame = nullptr;
    xwin::Window m_window;
    wxString m_empty;
    bool m_ok = false;
};

// Waits until the program's grid cells show what the reference shows.
bool ShowsSameCells(const ReferenceWindow& ref, const xwin::Window& program, int ms = 15000)
{
    return WaitFor(
        [&] {
            const auto want = ref.Pixels();
            const auto cells = ref.Cells();
            for (size_t i = 0; i < cells.size(); ++i) {
                const wxRect& r = cells[i];
                if (want[i].empty() ||
                    xwin::Grab(program.id, r.x, r.y, r.width, r.height) != want[i])
                    return false;
            }
            return true;
        },
        ms);
}

// Dark pixels, as text is drawn (a grey label of an insensitive button has none).
size_t CountInk(const std::vector<unsigned char>& rgb)
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += rgb[i] < 128 && rgb[i + 1] < 128 && rgb[i + 2] < 128;
    return n;
}

bool HasInk(const std::vector<unsigned char>& rgb)
{
    return CountInk(rgb) > 0;
}

class Installed : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        prefix = MakeFolder("smoke-prefix");
        Child install;
        ASSERT_TRUE(
            install.Start({TESSEL_CMAKE, "--install", TESSEL_BUILD_DIR, "--prefix", prefix}));
        ASSERT_TRUE(install.WaitExit(300000)) << "cmake --install did not end";
        installLog = install.out + install.err;
        installed = install.Status() == 0;
    }
    static void TearDownTestSuite() { wxFileName::Rmdir(prefix, wxPATH_RMDIR_RECURSIVE); }

    void SetUp() override
    {
        ASSERT_TRUE(installed) << "cmake --install failed:\n" << installLog;
        home = MakeFolder("home");
        ASSERT_FALSE(home.empty());
    }

    // Closes the program's window as a user does and expects a clean end.
    static void CloseAndExpectCleanEnd(Child& program, const xwin::Window& window)
    {
        ASSERT_TRUE(xwin::RequestClose(window.id));
        ASSERT_TRUE(program.WaitExit(30000)) << "the program did not end after its window closed";
        EXPECT_EQ(program.Status(), 0);
        EXPECT_EQ(ToolkitWarnings(program.err), "") << "error output:\n" << program.err;
    }

    // The installed target definition files by name, in the order the folder gives them (the
    // order of the target choice).
    static wxArrayString InstalledTargets()
    {
        wxArrayString names;
        wxDir dir(prefix + "/target");
        wxString file;
        for (bool more = dir.IsOpened() && dir.GetFirst(&file, "*.zpd", wxDIR_FILES); more;
             more = dir.GetNext(&file))
            names.Add(file.BeforeLast('.'));
        return names;
    }

    // The designer's settings file in the fresh home folder.
    bool WriteDesignerSettings(const wxString& text) const
    {
        return wxFileName::Mkdir(home + "/.tessel-designer", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) &&
               WriteText(home + "/.tessel-designer/Tessel.ini", text);
    }

    // Waits for the designer's top-level window with this title and gives it the keyboard.
    static bool AwaitAndFocus(Child& designer, const std::string& title, xwin::Window* found)
    {
        const bool shown = AwaitWindow(designer, title, found);
        EXPECT_TRUE(shown) << title << " not shown; status " << designer.Status()
                           << ", error output:\n"
                           << designer.err;
        return shown && xwin::Focus(found->id);
    }

    static wxString prefix;
    static wxString installLog;
    static bool installed;
    wxString home;
};

wxString Installed::prefix;
wxString Installed::installLog;
bool Installed::installed = false;

} // namespace

TEST_F(Installed, DesignerAsksForTheTargetThenOpensItsWindowAndClosesCleanly)
{
    // The target choice lists the definition files in the order the folder gives them.
    const wxArrayString names = InstalledTargets();
    ASSERT_GE(names.size(), 2u) << "the installed targets make the designer ask";
    const int index = names.Index("srboard");
    ASSERT_NE(index, wxNOT_FOUND);

    Child designer;
    ASSERT_TRUE(designer.Start({prefix + "/bin/tessel-designer"}, {{"HOME", home}}));
    xwin::Window choice;
    ASSERT_TRUE(AwaitAndFocus(designer, "Target selection", &choice));
    wxUIActionSimulator keys;
    for (int i = 0; i < index; ++i)
        keys.Char(WXK_DOWN);
    keys.Char(WXK_RETURN);

    xwin::Window main;
    ASSERT_TRUE(AwaitWindow(designer, "Tessel [srboard] - (new script)", &main))
        << "status " << designer.Status() << ", error output:\n"
        << designer.err;
    EXPECT_TRUE(
        WaitFor([&] { return xwin::FindByTitle("Target selection", designer.Pid()).empty(); }));
    CloseAndExpectCleanEnd(designer, main);

    // Closing wrote the settings into the fresh per-user folder.
    wxString settings;
    wxFFile(home + "/.tessel-designer/Tessel.ini").ReadAll(&settings);
    EXPECT_NE(settings.Find("TargetModel=srboard"), wxNOT_FOUND) << settings;
}

TEST_F(Installed, DesignerNamesATargetThatIsGoneAndOffersTheChoiceAgain)
{
    const int index = InstalledTargets().Index("srboard");
    ASSERT_NE(index, wxNOT_FOUND);
    ASSERT_TRUE(WriteDesignerSettings("[Settings]\nTargetModel=gone\n"));

    Child designer;
    ASSERT_TRUE(designer.Start({prefix + "/bin/tessel-designer"}, {{"HOME", home}}));
    // The designer's message, Enter; then the choice of target.
    wxUIActionSimulator keys;
    xwin::Window message, choice, main;
    ASSERT_TRUE(AwaitAndFocus(designer, "Tessel Designer", &message));
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(AwaitAndFocus(designer, "Target selection", &choice));
    for (int i = 0; i < index; ++i)
        keys.Char(WXK_DOWN);
    keys.Char(WXK_RETURN);

    ASSERT_TRUE(AwaitWindow(designer, "Tessel [srboard] - (new script)", &main))
        << "status " << designer.Status() << ", error output:\n"
        << designer.err;
    CloseAndExpectCleanEnd(designer, main);
    wxString settings;
    wxFFile(home + "/.tessel-designer/Tessel.ini").ReadAll(&settings);
    EXPECT_NE(settings.Find("TargetModel=srboard"), wxNOT_FOUND) << settings;
}

TEST_F(Installed, DesignerCaptionsItsRefusalOfARememberedScriptTooLargeToRead)
{
    const std::string script =
        "// huge.zlk\n//\n// " + std::string(5 * 1024 * 1024, 'n') +
        "\n\nmain() {\n}\n\n// NOTE: The lines below are required for Tessel "
        "Designer.\n//\n//-Begin [srboard]\n//-End\n";
    const wxString huge = home + "/huge.zlk";
    ASSERT_TRUE(wxFFile(huge, "wb").Write(script.data(), script.size()));
    ASSERT_TRUE(
        WriteDesignerSettings("[Settings]\nTargetModel=srboard\n[Recent]\nactive=" + huge + "\n"));

    Child designer;
    ASSERT_TRUE(designer.Start({prefix + "/bin/tessel-designer"}, {{"HOME", home}}));
    xwin::Window message, main;
    ASSERT_TRUE(AwaitAndFocus(designer, "Tessel Designer", &message));
    wxUIActionSimulator().Char(WXK_RETURN);
    EXPECT_TRUE(
        WaitFor([&] { return xwin::FindByTitle("Tessel Designer", designer.Pid()).empty(); }));
    ASSERT_TRUE(AwaitWindow(designer, "Tessel [srboard] - (new script)", &main))
        << "status " << designer.Status() << ", error output:\n"
        << designer.err;
    CloseAndExpectCleanEnd(designer, main);
}

TEST_F(Installed, ConfiguratorOpensShowingNoInterfaceAndClosesCleanly)
{
    ReferenceWindow reference({"Not detected", "-", "-", "-", "-"});
    ASSERT_TRUE(reference.Ok());
    ASSERT_TRUE(HasInk(reference.Pixels()[0]));

    Child config;
    ASSERT_TRUE(config.Start({prefix + "/bin/k5194-config"}, {{"HOME", home}}));
    xwin::Window main;
    ASSERT_TRUE(AwaitWindow(config, "K5194 Relay Configuration", &main))
        << "status " << config.Status() << ", error output:\n"
        << config.err;
    EXPECT_TRUE(ShowsSameCells(reference, main)) << "the grid does not read \"Not detected\"";
    CloseAndExpectCleanEnd(config, main);
}

TEST_F(Installed, ConfiguratorShowsTheSimulatedInterfaceFoundWhereARealOneWouldBe)
{
    if (getuid() != 0)
        GTEST_SKIP() << "a private mount namespace needs root";
    if (!wxFileExists("/usr/bin/unshare"))
        GTEST_SKIP() << "no /usr/bin/unshare for a private mount namespace";

    const wxString work = MakeFolder("namespace");
    const wxString log = work + "/sim.log";
    Child sim;
    ASSERT_TRUE(sim.Start({prefix + "/bin/k5194-sim", "--links", "5,2005,10999,0", "--firmware",
                           "7", "--script", "--log", log}));
    ASSERT_TRUE(WaitFor([&] {
        sim.Drain();
        return sim.out.find('\n') != std::string::npos || sim.Done();
    }));
    const wxString pty = wxString(sim.out.substr(0, sim.out.find('\n')));
    ASSERT_TRUE(pty.StartsWith("/dev/pts/")) << sim.out << sim.err;

    // A USB device folder as the kernel shows the interface: its modalias and one terminal.
    const wxString sysfs = work + "/sysfs";
    ASSERT_TRUE(wxFileName::Mkdir(sysfs + "/1-1/tty/ttyACM0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(WriteText(sysfs + "/1-1/modalias",
                          wxString::Format("usb:v%04Xp%04Xd0100dc02dsc00dp00ic02isc02ip01in00\n",
                                           K5194_USB_VENDOR, K5194_USB_PRODUCT)));

    ReferenceWindow reference({"/dev/ttyACM0", "", "7", "active", "P5, R5, Z999"});
    ASSERT_TRUE(reference.Ok());

    Child config;
    ASSERT_TRUE(config.Start({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh",
                              TESSEL_IN_NAMESPACE, work, sysfs, pty, "ttyACM0",
                              prefix + "/bin/k5194-config"},
                             {{"HOME", home}}));
    xwin::Window main;
    const bool shown = AwaitWindow(config, "K5194 Relay Configuration", &main);
    if (!shown && config.Done() && config.Status() == 77)
        GTEST_SKIP() << "no private mount namespace here: " << config.err;
    ASSERT_TRUE(shown) << "status " << config.Status() << ", error output:\n" << config.err;
    EXPECT_TRUE(ShowsSameCells(reference, main))
        << "the grid does not show the simulated interface";
    wxString received;
    wxFFile(log).ReadAll(&received);
    EXPECT_TRUE(received.StartsWith("read")) << received;
    CloseAndExpectCleanEnd(config, main);
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(Installed, ConfiguratorCarriesNoTestStandIn)
{
    // The tests' build of the device access can be pointed at made-up folders; the program's
    // reads the machine's own and has no way to be pointed elsewhere.
    Child nm;
    ASSERT_TRUE(nm.Start({"nm", "-C", "--defined-only", prefix + "/bin/k5194-config"}));
    ASSERT_TRUE(nm.WaitExit(60000)) << "nm did not end";
    ASSERT_EQ(0, nm.Status()) << nm.err;
    ASSERT_NE(std::string::npos, nm.out.find(" device_find_port(")) << "nm listed:\n" << nm.out;
    size_t at = 0;
    while (at < nm.out.size()) {
        size_t end = nm.out.find('\n', at);
        if (end == std::string::npos)
            end = nm.out.size();
        const std::string line = nm.out.substr(at, end - at);
        EXPECT_EQ(std::string::npos, line.find("test")) << line;
        EXPECT_EQ(std::string::npos, line.find("Fake")) << line;
        at = end + 1;
    }
}

TEST_F(Installed, StandInToolsLieBesideTheDesignerAndWork)
{
    for (const char* tool : {"zelkcc", "srb-transfer", "srb-properties"})
        EXPECT_TRUE(wxFileName::IsFileExecutable(prefix + "/bin/" + tool)) << tool;

    // The installed compiler builds a script, and the installed transfer tool takes the program.
    const wxString work = MakeFolder("standins");
    ASSERT_FALSE(work.empty());
    const std::string script = "var n_x\nfunction main() {\n    n_x = millis();\n}\n";
    wxFFile(work + "/s.zlk", "wb").Write(script.data(), script.size());
    Child compiler;
    ASSERT_TRUE(compiler.Start({prefix + "/bin/zelkcc", "-Tsrboard", "-w206",
                                "-o:" + work + "/startup.vxe", work + "/s.zlk"}));
    ASSERT_TRUE(compiler.WaitExit(30000));
    EXPECT_EQ(compiler.Status(), 0) << compiler.err;
    wxMkdir(work + "/board");
    Child transfer;
    ASSERT_TRUE(transfer.Start({prefix + "/bin/srb-transfer", work + "/startup.vxe"},
                               {{"SRB_TRANSFER_DIR", work + "/board"}}));
    ASSERT_TRUE(transfer.WaitExit(30000));
    EXPECT_EQ(transfer.Status(), 0) << transfer.err;
    wxString sent, built;
    wxFFile(work + "/board/startup.vxe", "rb").ReadAll(&sent, wxConvISO8859_1);
    wxFFile(work + "/startup.vxe", "rb").ReadAll(&built, wxConvISO8859_1);
    EXPECT_FALSE(built.empty());
    EXPECT_EQ(sent, built);
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(Installed, ExamplesLieInTheInstalledTreeWhereTheSaveDialogOpens)
{
    // Every example script is installed as it is, and the installed compiler builds each.
    wxArrayString examples;
    {
        wxDir dir(wxString(TESSEL_SOURCE_DIR) + "/examples");
        wxString name;
        for (bool more = dir.IsOpened() && dir.GetFirst(&name, "*.zlk", wxDIR_FILES); more;
             more = dir.GetNext(&name))
            examples.Add(name);
    }
    ASSERT_FALSE(examples.empty());
    const wxString work = MakeFolder("examples");
    ASSERT_FALSE(work.empty());
    for (const wxString& name : examples) {
        SCOPED_TRACE(name.ToStdString());
        wxString source, installed;
        wxFFile(wxString(TESSEL_SOURCE_DIR) + "/examples/" + name, "rb")
            .ReadAll(&source, wxConvISO8859_1);
        ASSERT_TRUE(
            wxFFile(prefix + "/examples/" + name, "rb").ReadAll(&installed, wxConvISO8859_1));
        EXPECT_EQ(installed, source);
        Child compiler;
        ASSERT_TRUE(compiler.Start({prefix + "/bin/zelkcc", "-Tsrboard", "-w206",
                                    "-o:" + work + "/startup.vxe", prefix + "/examples/" + name}));
        ASSERT_TRUE(compiler.WaitExit(30000));
        EXPECT_EQ(compiler.Status(), 0);
        EXPECT_EQ(compiler.err, "");
    }
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);

    // A fresh designer's save dialog opens among them: a name typed into it and Enter put the
    // script there.
    ASSERT_TRUE(WriteDesignerSettings("[Settings]\nTargetModel=srboard\n"));
    Child designer;
    ASSERT_TRUE(designer.Start({prefix + "/bin/tessel-designer"}, {{"HOME", home}}));
    xwin::Window main;
    ASSERT_TRUE(AwaitWindow(designer, "Tessel [srboard] - (new script)", &main))
        << "status " << designer.Status() << ", error output:\n"
        << designer.err;
    ASSERT_TRUE(xwin::Focus(main.id));
    wxUIActionSimulator keys;
    keys.Char('S', wxMOD_CONTROL);
    xwin::Window save;
    ASSERT_TRUE(AwaitWindow(designer, "Save Script", &save)) << "error output:\n" << designer.err;
    // Typed keys reach the name field once the dialog has shown its folder. (The name begins
    // with a letter no example begins with, which the field would offer to complete.)
    // A window not yet drawn reads as black all over: the drawn dialog is mostly light.
    std::vector<unsigned char> shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto now = xwin::Grab(save.id, 0, 0, save.width, save.height);
            const bool same =
                !now.empty() && now == shown && HasInk(now) && CountInk(now) < now.size() / 3 / 2;
            shown = now;
            return same;
        },
        30000))
        << "the save dialog finished drawing";
    ASSERT_TRUE(WaitFor([&] { return xwin::Focus(save.id); }));
    keys.Text("own");
    // The field holds the name: selected, it is what the field offers as the primary selection.
    keys.Char(WXK_HOME, wxMOD_SHIFT);
    std::string held;
    ASSERT_TRUE(WaitFor(
        [&] {
            held = xwin::PrimarySelection(5000);
            return held == "own";
        },
        30000))
        << "the name field holds the name; it offered \"" << held << "\"";
    // Enter takes the Save path once the dialog has taken the name in, which may happen well
    // after the name shows in the field; until then Save is insensitive and Enter does nothing.
    // So Enter is pressed again, spaced out, until the dialog has closed.
    wxStopWatch sinceEnter;
    bool pressed = false;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (xwin::FindByTitle("Save Script", designer.Pid()).empty())
                return true;
            if (!pressed || sinceEnter.Time() > 500) {
                keys.Char(WXK_RETURN);
                pressed = true;
                sinceEnter.Start();
            }
            return false;
        },
        30000))
        << "the save dialog closed";
    EXPECT_TRUE(WaitFor([&] { return wxFileExists(prefix + "/examples/own.zlk"); }, 30000))
        << "the script was saved beside the examples";
    xwin::Window saved;
    ASSERT_TRUE(AwaitWindow(designer, "Tessel [srboard] - own", &saved));
    CloseAndExpectCleanEnd(designer, saved);
    wxRemoveFile(prefix + "/examples/own.zlk");
}
