// Reading the target definition file without a window: kind values, parameter lines with their
// defaults, a kind's own section, and the target's system names.
#include "Blocks.h"
#include "TargetFile.h"
#include "cfgKit.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <vector>

// SplitKindValue takes a leading "[word]" as the caption and the rest as the tooltip. With empty
// brackets the brackets are still dropped, but the caption falls back to the key in lower case
// ("Play" gives "play"). An unclosed bracket, or brackets that are not at the start, leave the
// whole value as the tooltip.
TEST(TargetFile, KindValuesAndParameterLines)
{
    struct KindCase {
        const char* key;
        const char* value;
        const char* caption;
        const char* tooltip;
    } kinds[] = {
        {"Play", "[play]Plays a sound.", "play", "Plays a sound."},
        {"Play", "[]Plays.", "play", "Plays."},
        {"Play", "Plays.", "play", "Plays."},
        {"Play", "[open", "play", "[open"},
        {"Play", "x[y]z", "play", "x[y]z"},
    };
    // Streaming the input after each expectation names the failing row in the test output.
    for (const KindCase& k : kinds) {
        wxString caption, tooltip;
        SplitKindValue(k.key, k.value, &caption, &tooltip);
        EXPECT_EQ(caption, k.caption) << k.value;
        EXPECT_EQ(tooltip, k.tooltip) << k.value;
    }

    // The key comes before the colon, and the mask runs after it up to "@", with the default after
    // "@". Without "@", "0~100" defaults to "0", a list mask to its first value ("_millis()" for
    // the from row), and a wildcard mask or no mask to empty. A leading "@" does not split, so
    // "[a:@b]" gives "@b" as both mask and default. A line that does not open with "[" has an
    // empty key and is all tooltip.
    struct ParamCase {
        const char* line;
        const char* key;
        const char* mask;
        const char* def;
        const char* tooltip;
    } params[] = {
        {"[Volume:0~100@80]Loudness.", "Volume", "0~100", "80", "Loudness."},
        {"[Volume:0~100]Loudness.", "Volume", "0~100", "0", "Loudness."},
        {"[mode:Off>0,On>1]Mode.", "mode", "Off>0,On>1", "0", "Mode."},
        {"[from:_millis()>0,_buttons()>1]x", "from", "_millis()>0,_buttons()>1", "_millis()", "x"},
        {"[file:*.wav *.mp3]Sound.", "file", "*.wav *.mp3", "", "Sound."},
        {"[var]Field.", "var", "", "", "Field."},
        {"[a:@b]", "a", "@b", "@b", ""},
        {"no brackets", "", "", "", "no brackets"},
        {"]x", "", "", "", "]x"},
    };
    for (const ParamCase& p : params) {
        wxString key, mask, def, tooltip;
        ParseParameterLine(p.line, &key, &mask, &def, &tooltip);
        EXPECT_EQ(key, p.key) << p.line;
        EXPECT_EQ(mask, p.mask) << p.line;
        EXPECT_EQ(def, p.def) << p.line;
        EXPECT_EQ(tooltip, p.tooltip) << p.line;
    }
}

// The temp file holds two kind sections, and only "[action:Play]" may be read, so "X" from the
// next section must not raise the count above 2. Keys starting with a dot set the kind itself:
// ".syntax" loses its quotes, the words "single boot" become TOOL_SINGLE | TOOL_BOOT, and
// ".config" is copied. Every other key becomes a parameter in file order, with the key name in
// plabel and the bracket parts in pkey, pmask, pdefault and ptooltip.
TEST(TargetFile, AKindSectionInFileOrder)
{
    const wxString path = wxFileName::CreateTempFileName("target");
    {
        wxFFile f(path, "wb");
        f.Write(wxString("[action:Play]\n.syntax=\"play($file, $Volume);\"\n.type=single boot\n"
                         "Sound=[file:*.wav]Sound file.\nVolume=[Volume:0~100@80]Loudness.\n"
                         ".config=cfg\n[action:Other]\nX=[x]y\n"));
    }
    cfgKit file(path);
    ToolInfo tool;
    ReadKindSection(file, "action:Play", &tool);
    // The file is removed before any assertion, so a failing ASSERT_EQ cannot leave it behind.
    wxRemoveFile(path);
    EXPECT_EQ(tool.syntax, "play($file, $Volume);");
    EXPECT_EQ(tool.config, "cfg");
    EXPECT_EQ(tool.flags, TOOL_SINGLE | TOOL_BOOT);
    ASSERT_EQ(tool.plabel.GetCount(), 2u);
    EXPECT_EQ(tool.plabel[0], "Sound");
    EXPECT_EQ(tool.pkey[1], "Volume");
    EXPECT_EQ(tool.pmask[0], "*.wav");
    EXPECT_EQ(tool.pdefault[1], "80");
    EXPECT_EQ(tool.ptooltip[1], "Loudness.");
}

// Of all the entries in "two", only alpha.zpd and beta.zpd are listed. The folder sub.zpd,
// upper.ZPD and .hidden.zpd are not. Names come without the extension, and labels come from Label
// in [Settings], empty when it is missing. The order of the list is not fixed, so alpha's index is
// looked up, and beta's label is then at 1 - a.
TEST(TargetFile, InstalledTargetsAndWhatIsSaidWhenOneIsMissing)
{
    // CreateTempFileName reserves a unique name by making a file, and removing it lets that name
    // become a folder tree.
    const wxString root = wxFileName::CreateTempFileName("targets");
    wxRemoveFile(root);
    const wxString none = root + "/none";   // no such folder
    const wxString empty = root + "/empty"; // a folder without definition files
    const wxString two = root + "/two";     // two targets, and files that are none
    ASSERT_TRUE(wxFileName::Mkdir(empty, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(two + "/sub.zpd", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    wxFFile(empty + "/notes.txt", "wb").Write(wxString("x"));
    wxFFile(two + "/alpha.zpd", "wb").Write(wxString("[Settings]\nLabel=Board A\n"));
    wxFFile(two + "/beta.zpd", "wb").Write(wxString("[Action]\nGo=go\n"));
    wxFFile(two + "/upper.ZPD", "wb").Write(wxString("[Settings]\nLabel=Upper\n"));
    wxFFile(two + "/.hidden.zpd", "wb").Write(wxString("[Settings]\nLabel=Hidden\n"));

    const TargetList inTwo = ListTargets(two);
    EXPECT_TRUE(inTwo.folderExists);
    ASSERT_EQ(inTwo.names.GetCount(), 2u);
    const int a = inTwo.names.Index("alpha");
    ASSERT_NE(a, wxNOT_FOUND);
    EXPECT_NE(inTwo.names.Index("beta"), wxNOT_FOUND);
    EXPECT_EQ(inTwo.labels[a], "Board A");
    EXPECT_EQ(inTwo.labels[1 - a], "");
    EXPECT_TRUE(TargetInstalled(two, "alpha"));
    EXPECT_FALSE(TargetInstalled(two, "gone"));
    EXPECT_FALSE(TargetInstalled(two, "sub")) << "a folder is no definition file";
    EXPECT_FALSE(TargetInstalled(two, ""));

    // The first sentence names the missing target, or says no target is installed when the name is
    // empty. The second tells why: no folder, no *.zpd at all, or no file of that name. An empty
    // name in a folder that holds targets gives the "not selected" text instead.
    struct Case {
        wxString folder;
        const char* name;
        wxString text;
    } cases[] = {
        {none, "gone",
         "The target \"gone\" is not installed.\nTargets are looked for in the folder\n" + none +
             "\nwhich does not exist."},
        {empty, "gone",
         "The target \"gone\" is not installed.\nTargets are looked for in the folder\n" + empty +
             "\nwhich holds no target definition file (*.zpd)."},
        {two, "gone",
         "The target \"gone\" is not installed.\nTargets are looked for in the folder\n" + two +
             "\nwhich holds no file \"gone.zpd\"."},
        {none, "",
         "No target is installed.\nTargets are looked for in the folder\n" + none +
             "\nwhich does not exist."},
        {empty, "",
         "No target is installed.\nTargets are looked for in the folder\n" + empty +
             "\nwhich holds no target definition file (*.zpd)."},
        {two, "",
         "No target is selected.\nThe choice of target is offered again at the next start."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.name);
        const TargetList list = ListTargets(c.folder);
        // Only "none" is never created, so it alone reports no folder.
        EXPECT_EQ(list.folderExists, c.folder != none);
        EXPECT_EQ(MissingTargetText(c.folder, c.name, list), c.text);
    }
    // This cleanup runs only when no ASSERT above has failed.
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}

// SysFunc is split on runs of spaces, and lookups ignore case ("ALPHA" matches "alpha"). Each
// ReadSystemNames result replaces the whole set, so after two.zpd "alpha" is gone. A missing file
// adds no names, but "True" stays a system symbol, and the empty string never is one.
TEST(TargetFile, SystemNamesAreThoseOfTheTargetReadLast)
{
    const wxString dir = wxFileName::CreateTempFileName("target");
    wxRemoveFile(dir);
    ASSERT_TRUE(wxMkdir(dir));
    wxFFile(dir + "/one.zpd", "wb").Write(wxString("[Settings]\nSysFunc=  alpha   Beta\n"));
    wxFFile(dir + "/two.zpd", "wb").Write(wxString("[Settings]\nSysFunc=gamma\n"));

    // One target, then another, then one without a file, read into the same names: only the
    // target read last counts.
    struct Case {
        const char* file;
        std::vector<const char*> functions;
        std::vector<const char*> others;
    } cases[] = {
        {"one.zpd", {"ALPHA", "beta"}, {"", "gamma"}},
        {"two.zpd", {"gamma"}, {"alpha", "Beta"}},
        {"none.zpd", {}, {"gamma"}},
    };
    SystemNames names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cfgKit file(dir + "/" + c.file);
        names = ReadSystemNames(file);
        for (const char* f : c.functions)
            EXPECT_TRUE(names.IsSystemFunction(f)) << f;
        for (const char* f : c.others)
            EXPECT_FALSE(names.IsSystemSymbol(f)) << f;
        EXPECT_TRUE(names.IsSystemSymbol("True"));
    }
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
