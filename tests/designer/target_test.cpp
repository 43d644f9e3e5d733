// The target definition file: palettes, kinds, parameter-definition lines, settings, bad input.
#include "BXImages.h"
#include "DesignerFixture.h"
#include "FileBytes.h"
#include "ScriptFixture.h"

#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/graphics.h>
#include <wx/statbmp.h>

#include <cmath>
#include <memory>
#include <set>

using namespace guitest;

namespace
{

// The file is read in 4096-byte pieces until Read returns 0. A file that cannot be opened fails
// IsOpened before any read and gives an empty string.
std::string ReadSource(const char* relative)
{
    wxFFile f(wxString(TESSEL_SOURCE_DIR) + "/" + relative, "rb");
    std::string out;
    char buf[4096];
    size_t n;
    while (f.IsOpened() && (n = f.Read(buf, sizeof buf)) > 0)
        out.append(buf, n);
    return out;
}

// Kinds of the tool list in the order they were read (the list holds the newest first).
std::vector<ToolInfo*> KindsInFileOrder(BXFrame* frame)
{
    // Inserting each element at the front reverses the list: newest-first C, B, A comes back as A,
    // B, C.
    std::vector<ToolInfo*> kinds;
    for (ToolInfo* t = frame->GetToolList().next; t; t = t->next)
        kinds.insert(kinds.begin(), t);
    return kinds;
}

ToolInfo* Kind(BXFrame* frame, const char* category, const char* key)
{
    return frame->GetToolList().Find(KindIdentifier(category, key));
}

// Rebuilds the width a palette entry is expected to have. The caption is measured in the art's
// large font, rounded to the nearest pixel, and 36 is added, with a floor of 50. A 20.4-pixel
// caption gives 56, and a 10-pixel one is held at 50.
int CaptionWidth(BXFrame* frame, const wxString& caption)
{
    // A 160 by 32 bitmap with 32 bits per pixel matches the entry pictures and gives the memory DC
    // a surface to measure on.
    wxBitmap bmp(160, 32, 32);
    wxMemoryDC dc(bmp);
    wxGraphicsContext* gc = wxGraphicsContext::Create(dc);
    gc->SetFont(frame->GetArt().FontLarge, *wxWHITE);
    double w = 0, h = 0;
    gc->GetTextExtent(caption, &w, &h);
    delete gc;
    return std::max(50, (int)std::floor(w + 0.5) + 36);
}

} // namespace

class TargetTest : public DesignerTest
{
protected:
    // Installs the text as the target "board" and names it in the settings, so the start loads it
    // without offering a choice.
    BXFrame* StartWith(const std::string& text)
    {
        stage.AddTarget("board", text);
        stage.WriteSettings("[Settings]\nTargetModel=board\n");
        return Start();
    }
};

TEST_F(TargetTest, PalettesListTheKindsInFileOrderWithIdsAndTooltips)
{
    // Four sections with one to three kinds each. Stop has no bracketed caption, so its whole
    // value is the tooltip.
    BXFrame* frame = StartWith("[Event]\nStart=[at start]Runs first.\nPress=Runs on a press.\n"
                               "[Action]\nPlay=[play]Plays.\nStop=Stops.\nWait=[pause]Waits.\n"
                               "[Flow]\nif=[if]Tests.\nelse=[else]Otherwise.\n"
                               "[Store]\nSet=[set]Stores.\n");
    ASSERT_NE(frame, nullptr);
    struct Page {
        wxScrolledWindow* page;
        const char* category;
        std::vector<std::pair<const char*, const char*>> kinds;
    };
    // Each page lists its kinds in file order, with the tooltip expected from the text after the
    // caption.
    const Page pages[] = {
        {frame->m_panelEvents, "event", {{"Start", "Runs first."}, {"Press", "Runs on a press."}}},
        {frame->m_panelActions,
         "action",
         {{"Play", "Plays."}, {"Stop", "Stops."}, {"Wait", "Waits."}}},
        {frame->m_panelFlow, "flow", {{"if", "Tests."}, {"else", "Otherwise."}}},
        {frame->m_panelStore, "store", {{"Set", "Stores."}}},
    };
    std::vector<std::string> expectedOrder;
    for (const Page& p : pages) {
        wxSizer* sizer = p.page->GetSizer();
        ASSERT_EQ(sizer->GetItemCount(), p.kinds.size()) << p.category;
        for (size_t i = 0; i < p.kinds.size(); i++) {
            SCOPED_TRACE(p.kinds[i].first);
            wxSizerItem* item = sizer->GetItem(i);
            // Every sizer item must hold a static bitmap whose window id is the kind's identifier,
            // so a click can be traced back to its kind.
            auto* entry = wxDynamicCast(item->GetWindow(), wxStaticBitmap);
            ASSERT_NE(entry, nullptr);
            const int id = KindIdentifier(p.category, p.kinds[i].first);
            EXPECT_EQ(entry->GetId(), id);
            EXPECT_EQ(entry->GetToolTipText(), p.kinds[i].second);
            EXPECT_EQ(item->GetBorder(), 5);
            // Only the wxALL and wxEXPAND bits are checked; other flag bits may also be set.
            EXPECT_EQ(item->GetFlag() & (wxALL | wxEXPAND), wxALL | wxEXPAND);
            EXPECT_EQ(item->GetProportion(), 0);
            ToolInfo* t = frame->GetToolList().Find(id);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->key, p.kinds[i].first);
            EXPECT_EQ(t->category, p.category);
            EXPECT_EQ(t->tooltip, p.kinds[i].second);
            EXPECT_EQ(t->flags, 0);
            ASSERT_NE(t->image, nullptr);
            ASSERT_NE(t->paletteimage, nullptr);
            EXPECT_EQ(t->image->GetSize(), wxSize(160, 32));
            EXPECT_EQ(t->paletteimage->GetSize(), wxSize(160, 32));
            // Event kinds have no second picture, and every other category has one.
            EXPECT_EQ(t->image2 == nullptr, std::string(p.category) == "event");
            expectedOrder.push_back(p.kinds[i].first);
        }
    }
    // The sections are written in the same order as the pages, so the whole tool list in file
    // order must equal the page lists joined.
    std::vector<std::string> order;
    for (ToolInfo* t : KindsInFileOrder(frame))
        order.push_back(t->key.ToStdString());
    EXPECT_EQ(order, expectedOrder);
}

TEST_F(TargetTest, CaptionsTooltipsAndWidths)
{
    BXFrame* frame = StartWith("[Event]\n"
                               "Button=[when pressed]Runs when the button is pressed\n"
                               "Odd=[]Empty caption\n"
                               "Open=[no close bracket\n"
                               "[Action]\n"
                               "Wait=Waits a while\n"
                               "X=[x]\n"
                               "Longer=[a considerably longer caption than most]Tip\n");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* category;
        const char* key;
        const char* tooltip;
        const char* caption;
    };
    // Without a caption, or with an empty one, the lower-cased key is drawn: "Odd" gives "odd". An
    // unclosed bracket keeps the whole text, bracket included, as the tooltip. "[x]" with nothing
    // after it leaves an empty tooltip.
    const Case cases[] = {
        {"event", "Button", "Runs when the button is pressed", "when pressed"},
        {"event", "Odd", "Empty caption", "odd"},
        {"event", "Open", "[no close bracket", "open"},
        {"action", "Wait", "Waits a while", "wait"},
        {"action", "X", "", "x"},
        {"action", "Longer", "Tip", "a considerably longer caption than most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ToolInfo* t = Kind(frame, c.category, c.key);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->tooltip, c.tooltip);
        // The width is compared against a measurement in the same font, so the check holds on any
        // platform's font metrics.
        EXPECT_EQ(t->width, CaptionWidth(frame, c.caption));
    }
    EXPECT_EQ(Kind(frame, "action", "X")->width, 50); // a short caption is held at 50
    EXPECT_GT(Kind(frame, "action", "Longer")->width, 200);
}

TEST_F(TargetTest, ParameterDefinitionLines)
{
    struct Case {
        const char* line;
        const char* label;
        const char* key;
        const char* mask;
        const char* def;
        const char* tooltip;
    };
    // The table fixes how each shape of line is parsed. In "[pin:0~7@3]" the key is pin, the mask
    // 0~7 and the default 3. Plain text without brackets becomes only the tooltip. A leading
    // colon, as in "[:5]", is kept in the key.
    const Case cases[] = {
        {"Pin=[pin:0~7@3]Output pin", "Pin", "pin", "0~7", "3", "Output pin"},
        {"Level=[level:0~100]", "Level", "level", "0~100", "0", ""},
        {"Mode=[mode:Off>0,On>1]", "Mode", "mode", "Off>0,On>1", "0", ""},
        {"Field=[var:_none>0,_all>1]", "Field", "var", "_none>0,_all>1", "_none", ""},
        {"File=[file:*.wav]", "File", "file", "*.wav", "", ""},
        {"Count=[count:5]", "Count", "count", "5", "5", ""},
        {"Plain=[plain]Just a key", "Plain", "plain", "", "", "Just a key"},
        {"Note=Just text", "Note", "", "", "", "Just text"},
        {"X=[:5]", "X", ":5", "", "", ""},
        {"K=[k:@7]", "K", "k", "@7", "@7", ""},
        {"Bare=k:0~9@2]tip", "Bare", "k", "0~9", "2", "tip"},
        {"Early=]tip", "Early", "", "", "", "]tip"},
        {"Empty=", "Empty", "", "", "", ""},
        {"Time=[time:_>0,0~600000@500]Wait", "Time", "time", "_>0,0~600000", "500", "Wait"},
        {"Sel=[sel:Low>1~3]", "Sel", "sel", "Low>1~3", "1", ""},
    };
    // The kind section "[action:Do]" holds the syntax line and then one parameter line per case,
    // in order. The syntax's surrounding quotes are expected to be removed.
    std::string text = "[Action]\nDo=do\n[action:Do]\n.syntax=\"do($pin);\"\n";
    for (const Case& c : cases)
        text += std::string(c.line) + "\n";
    BXFrame* frame = StartWith(text);
    ASSERT_NE(frame, nullptr);
    ToolInfo* t = Kind(frame, "action", "Do");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->syntax, "do($pin);");
    // The five arrays have one entry per line, including lines whose fields are all empty, so the
    // same index addresses one parameter everywhere.
    ASSERT_EQ(t->plabel.GetCount(), WXSIZEOF(cases));
    ASSERT_EQ(t->pkey.GetCount(), WXSIZEOF(cases));
    ASSERT_EQ(t->pmask.GetCount(), WXSIZEOF(cases));
    ASSERT_EQ(t->pdefault.GetCount(), WXSIZEOF(cases));
    ASSERT_EQ(t->ptooltip.GetCount(), WXSIZEOF(cases));
    for (size_t i = 0; i < WXSIZEOF(cases); i++) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(t->plabel[i], cases[i].label);
        EXPECT_EQ(t->pkey[i], cases[i].key);
        EXPECT_EQ(t->pmask[i], cases[i].mask);
        EXPECT_EQ(t->pdefault[i], cases[i].def);
        EXPECT_EQ(t->ptooltip[i], cases[i].tooltip);
    }
}

TEST_F(TargetTest, KindSectionTemplatesAndTypes)
{
    // Dot keys are matched in any case, as .TYPE, .Event and .Config show. The flags are 3 for any
    // type naming boot, 2 for "Single" and 0 for an unknown word. Blanks around the value are
    // ignored.
    BXFrame* frame = StartWith("[Event]\nBoot=b\nOnce=o\nTwice=t\nOther=x\n"
                               "[event:Boot]\n.TYPE=single boot\n.Event=function main()\n"
                               ".Config=\"setup();\"\n"
                               "[event:Once]\n.type=Single\n.syntax=\"go();\"\n.note=skipped\n"
                               "[event:Twice]\n.type=  boot   \n"
                               "[event:Other]\n.type=often\n");
    ASSERT_NE(frame, nullptr);
    ToolInfo* boot = Kind(frame, "event", "Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->flags, 3);
    EXPECT_EQ(boot->eventheader, "function main()");
    EXPECT_EQ(boot->config, "setup();");
    ToolInfo* once = Kind(frame, "event", "Once");
    EXPECT_EQ(once->flags, 2);
    EXPECT_EQ(once->syntax, "go();");
    // ".note" is not a known dot key and is not taken as a parameter either.
    EXPECT_EQ(once->plabel.GetCount(), 0u); // ".note" is no parameter
    EXPECT_EQ(Kind(frame, "event", "Twice")->flags, 3);
    EXPECT_EQ(Kind(frame, "event", "Other")->flags, 0);
}

TEST_F(TargetTest, SettingsOfTheTarget)
{
    // SysFunc is split on runs of blanks, leading blanks included. Shared lists names, each with
    // an optional bracketed selector.
    BXFrame* frame = StartWith("[Settings]\nTransfer=send-tool\nProperties=props-tool\n"
                               "Boot=startup\nSysFunc=  alpha   beta gamma\n"
                               "Shared=Volume Level[Relay]\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTransferTool(), "send-tool");
    EXPECT_EQ(frame->GetPropertiesTool(), "props-tool");
    EXPECT_EQ(frame->GetBootSetting(), "startup");
    for (const char* f : {"alpha", "beta", "gamma"})
        EXPECT_TRUE(frame->GetSystemFuncs().IsSystemFunction(f)) << f;
    EXPECT_FALSE(frame->GetSystemFuncs().IsSystemFunction(""));
    // The selector starts non-empty, so the empty result shows that Find wrote it for a name with
    // no selector.
    wxString selector = "unset";
    EXPECT_TRUE(frame->GetSharedParams().Find("Volume", &selector));
    EXPECT_EQ(selector, "");
    EXPECT_TRUE(frame->GetSharedParams().Find("Level", &selector));
    EXPECT_EQ(selector, "Relay");
}

TEST_F(TargetTest, AChangeOfTargetLeavesNoneOfTheOldTargetsSystemNames)
{
    // Two targets with the same kinds and a system function each; one script, opened and saved
    // under the one and then under the other, writes as a name only the function of the target it
    // is saved for, and every other word as text.
    const std::string kinds = "[Event]\nStart=[at start]Runs first.\n"
                              "[event:Start]\n.type=boot\n.event=function main()\n"
                              "[Action]\nSay=[say]Says.\n"
                              "[action:Say]\n.syntax=\"say($text);\"\nText=[text]Words.\n";
    stage.AddTarget("first", "[Settings]\nSysFunc=alpha\n" + kinds);
    stage.AddTarget("second", "[Settings]\nSysFunc=beta\n" + kinds);
    const wxString script = stage.FilePath("names.zlk");
    // The script has a Start event and two Say blocks whose values are the words alpha and beta.
    WriteBytes(script, "// names.zlk\n//\n\n//-Begin\n//- " + Record("event", "Start", 2) + "//- " +
                           Record("action", "Say", 0, {"alpha"}, 0, 0) + "//- " +
                           Record("action", "Say", 0, {"beta"}, 0, 0) + "//-End\n");

    // Under "first" only alpha is a system function and is written bare, while beta is quoted.
    // Under "second" it is the other way round.
    struct Case {
        const char* target;
        const char* program;
        const char* alpha; // the values' fields as the worksheet text writes them
        const char* beta;
    } cases[] = {
        {"first", "    say(alpha);\n    say(\"beta\");\n", "\talpha\n", "\t\"beta\"\n"},
        {"second", "    say(\"alpha\");\n    say(beta);\n", "\t\"alpha\"\n", "\tbeta\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The settings are rewritten on each pass to name the target and make the script the
        // active recent file, so it opens at start.
        stage.WriteSettings(std::string("[Settings]\nTargetModel=") + c.target +
                            "\n[Recent]\nactive=" + std::string(script.utf8_str()) + "\n");
        BXFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        // The keys are sent only after start-up is done, so Ctrl+S reaches a loaded worksheet.
        ASSERT_TRUE(WaitFor([&] { return frame->StartUpDone(); }));
        ASSERT_TRUE(FocusAndWait(frame, frame->m_panelWorksheet));
        PressKey('S', wxMOD_CONTROL);
        // The status text is the sign that saving finished before the file is read.
        EXPECT_TRUE(WaitFor([&] { return frame->m_statusBar->GetStatusText(0) == "Saved script"; }))
            << "Ctrl+S did not save";
        const std::string saved = ReadFileBytes(script);
        EXPECT_NE(saved.find(std::string("function main() {\n") + c.program + "}\n"),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find(c.alpha), std::string::npos) << saved;
        EXPECT_NE(saved.find(c.beta), std::string::npos) << saved;
        EXPECT_TRUE(Close(frame));
    }
}

TEST_F(TargetTest, DuplicateKeysAndCollidingKindsAllGetEntries)
{
    // The key Go appears twice, and one kind section follows that applies to the key.
    BXFrame* frame = StartWith("[Action]\nGo=first\nGo=second\n[action:Go]\nP=[p:1]\n");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_panelActions->GetSizer()->GetItemCount(), 2u);
    std::vector<ToolInfo*> kinds = KindsInFileOrder(frame);
    ASSERT_EQ(kinds.size(), 2u);
    for (ToolInfo* t : kinds) {
        // Both entries carry the tooltip from the first Go line and one parameter from the shared
        // section.
        EXPECT_EQ(t->tooltip, "first");
        EXPECT_EQ(t->plabel.GetCount(), 1u);
    }
    // With two kinds under one identifier, Find returns the one read last.
    EXPECT_EQ(frame->GetToolList().Find(KindIdentifier("action", "Go")), kinds[1]); // read last
}

TEST_F(TargetTest, DamagedTargetFilesStillGiveAWorkingWindow)
{
    // The cases are empty text, unclosed section headers, odd bytes in keys and values,
    // 3000-character lines, stray brackets, case variants of else and junk in the settings.
    const std::string longLine(3000, 'x');
    const std::string cases[] = {
        "",
        "[Settings\nLabel=broken\n[Action\nGo=go\n",
        "[Action]\nBad\xff\xfe=\xc3\x28 value\n[action:Bad\xff\xfe]\nP=[p:\xff@\xfe]\n",
        "[Action]\n" + longLine + "=" + longLine + "\n[action:" + longLine + "]\nP=[" + longLine +
            "]\n",
        "[Action]\nA=[[[[]]]]\nB=]\nC=[\n[action:A]\n=[p:1]\n:x\n.=\n",
        "[Flow]\nelse=e\nELSE=E\nelsewhere=w\n[flow:else]\nv=[var:_>0,,,,~~~@@@]\n",
        "[Settings]\nShared=,,, [ [x] Level[ ]\nSysFunc=\t \n[Store]\nS=[s]\n",
        "\0\0\0[Action]\nZ=z\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        BXFrame* frame = StartWith(text);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsShown());
        // For every kind that was parsed, the parameter arrays must stay the same length, and no
        // width may fall below the 50 floor.
        for (ToolInfo* t = frame->GetToolList().next; t; t = t->next) {
            EXPECT_EQ(t->plabel.GetCount(), t->pkey.GetCount());
            EXPECT_EQ(t->plabel.GetCount(), t->pmask.GetCount());
            EXPECT_EQ(t->plabel.GetCount(), t->pdefault.GetCount());
            EXPECT_EQ(t->plabel.GetCount(), t->ptooltip.GetCount());
            EXPECT_GE(t->width, 50);
        }
        EXPECT_TRUE(Close(frame));
    }
}

TEST_F(TargetTest, ShippedDemoTargetsCoverTheirKinds)
{
    // The shipped target is read from the source tree and installed under its own name.
    stage.AddTarget("srboard", ReadSource("target/srboard.zpd"));
    stage.WriteSettings("[Settings]\nTargetModel=srboard\n");
    BXFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTransferTool(), "");
    EXPECT_EQ(frame->GetPropertiesTool(), "");
    for (wxScrolledWindow* page :
         {frame->m_panelEvents, frame->m_panelActions, frame->m_panelFlow, frame->m_panelStore})
        EXPECT_GE(page->GetSizer()->GetItemCount(), 2u);

    // Every parameter type of every kind is collected: the types 0 to 5 must all occur, and
    // exactly one kind may carry the boot flag.
    std::set<int> types;
    int boots = 0;
    for (ToolInfo* t = frame->GetToolList().next; t; t = t->next) {
        for (int i = 0; i < t->ParameterCount(); i++)
            types.insert(t->ParameterType(i));
        if (t->flags & TOOL_BOOT)
            boots++;
        EXPECT_EQ(t->plabel.GetCount(), t->ptooltip.GetCount());
        if (t->category == "action" || t->category == "store") {
            EXPECT_FALSE(t->syntax.empty()) << t->key;
        }
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(boots, 1);
    // Both if and loop must have the parameters var, oper and value.
    for (const char* key : {"if", "loop"}) {
        ToolInfo* t = Kind(frame, "flow", key);
        ASSERT_NE(t, nullptr) << key;
        EXPECT_GE(t->ParameterIndex("var"), 0);
        EXPECT_GE(t->ParameterIndex("oper"), 0);
        EXPECT_GE(t->ParameterIndex("value"), 0);
    }
    ASSERT_NE(Kind(frame, "flow", "else"), nullptr);
    EXPECT_TRUE(frame->GetSystemFuncs().IsSystemFunction("millis"));
    EXPECT_TRUE(frame->GetSharedParams().Find("Volume", nullptr));
    EXPECT_TRUE(Close(frame));

    // The USB variant is not started; only its settings text is checked for transfer and
    // properties tools.
    const std::string usb = ReadSource("target/srboard-usb.zpd");
    EXPECT_NE(IniValue(usb, "Settings", "Transfer"), "");
    EXPECT_NE(IniValue(usb, "Settings", "Properties"), "");
}

TEST_F(TargetTest, ElseKindsTakeTheElsePictures)
{
    // else and Else should take the else picture, while elsewhere and loop keep the flow picture.
    BXFrame* frame = StartWith("[Flow]\nelse=e\nElse=E\nelsewhere=w\nloop=l\n");
    ASSERT_NE(frame, nullptr);
    std::unique_ptr<wxBitmap> flowPng(png2bitmap(flow_png, flow_png_size));
    std::unique_ptr<wxBitmap> elsePng(png2bitmap(else_png, else_png_size));
    ASSERT_TRUE(flowPng && elsePng);
    const wxImage flow = flowPng->ConvertToImage(), other = elsePng->ConvertToImage();
    // Pixels where the two pictures differ, away from the caption drawn at (24, 4).
    std::vector<wxPoint> differ;
    // Pixels are compared only left of x 24 or from y 26 down, which leaves out the caption area.
    // Red, green and alpha are compared.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 160; x++)
            if ((x < 24 || y >= 26) && (flow.GetRed(x, y) != other.GetRed(x, y) ||
                                        flow.GetGreen(x, y) != other.GetGreen(x, y) ||
                                        flow.GetAlpha(x, y) != other.GetAlpha(x, y)))
                differ.push_back(wxPoint(x, y));
    // If the two pictures are the same outside the caption, the test cannot tell them apart and is
    // skipped.
    if (differ.empty())
        GTEST_SKIP() << "the flow and else pictures look alike outside the caption";
    // A kind's picture must match the reference at every pixel where the references differ,
    // checked on red and alpha.
    auto looksLike = [&](const char* key, const wxImage& picture) {
        const wxImage image = Kind(frame, "flow", key)->image->ConvertToImage();
        for (const wxPoint& p : differ)
            if (image.GetRed(p.x, p.y) != picture.GetRed(p.x, p.y) ||
                image.GetAlpha(p.x, p.y) != picture.GetAlpha(p.x, p.y))
                return false;
        return true;
    };
    EXPECT_TRUE(looksLike("else", other));
    EXPECT_TRUE(looksLike("Else", other));
    EXPECT_TRUE(looksLike("elsewhere", flow));
    EXPECT_TRUE(looksLike("loop", flow));
}
