// How the configurator's windows look, read from their pixels: the information grid gives its
// labels room and sets the values level with them, and the help window shows its bullets whole.
#include "GuiTest.h"
#include "K5194ConfigApp.h"
#include "K5194ConfigAppFrame.h"
#include "RelaySim.h"
#include "tlapi.h"
#include "wxTomelet.h"

#include <wx/grid.h>
#include <wx/toplevel.h>

#include <memory>
#include <vector>

using namespace guitest;

namespace
{

template <class T> T* FindIn(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (T* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = FindIn<T>(child))
            return found;
    }
    return nullptr;
}

// Text ink: dark pixels (grid lines and borders are lighter).
bool Ink(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 110 && image.GetGreen(x, y) < 110 && image.GetBlue(x, y) < 110;
}

// The box around the ink within `r`; empty when there is none.
wxRect InkBox(const wxImage& image, const wxRect& r)
{
    wxRect box;
    for (int y = std::max(r.y, 0); y <= r.GetBottom() && y < image.GetHeight(); ++y)
        for (int x = std::max(r.x, 0); x <= r.GetRight() && x < image.GetWidth(); ++x)
            if (Ink(image, x, y))
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    return box;
}

} // namespace

TEST(ConfiguratorLook, GridLabelsHaveRoomAndValuesSitLevelWithThem)
{
    // An interface, so that every row holds a value.
    RelaySim sim({"--links", "5,0,0,0", "--firmware", "321"});
    ASSERT_FALSE(sim.Port().empty());
    FakeUsbTree tree;
    const std::vector<std::string> ttys = {"ttyACM0"};
    tree.AddDevice("1-1", "usb:v4B35p5194d0100dc02dsc00dp00ic02isc02ip01in00\n", &ttys);
    tree.LinkPort("ttyACM0", sim.Port());

    std::unique_ptr<K5194ConfigAppFrame, void (*)(K5194ConfigAppFrame*)> frame(
        new K5194ConfigAppFrame(nullptr), [](K5194ConfigAppFrame* f) {
            f->Destroy();
            Pump();
        });
    frame->Show();
    wxGrid* grid = FindIn<wxGrid>(frame.get());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(WaitFor([&] { return grid->GetCellValue(2, 0) == "321"; }))
        << "the first scan fills the grid";
    EXPECT_GE(grid->GetRowLabelSize(), 120);

    const wxWindow* labels = grid->GetGridRowLabelWindow();
    const wxWindow* cells = grid->GetGridWindow();
    const wxRect labelArea(labels->GetPosition(), labels->GetSize());
    const wxRect cellArea(cells->GetPosition(), cells->GetSize());
    struct Row {
        int row;
        bool sameBaseline; // neither text reaches below its baseline
    } rows[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(grid->GetRowLabelValue(r.row));
        const wxRect cell = grid->CellToRect(r.row, 0);
        // Inside the borders of the row's label and of its cell.
        const wxRect label(labelArea.x + 1, labelArea.y + cell.y + 2, labelArea.width - 2,
                           cell.height - 4);
        const wxRect value(cellArea.x + cell.x + 2, cellArea.y + cell.y + 2, cell.width - 4,
                           cell.height - 4);
        wxRect labelInk, valueInk;
        EXPECT_TRUE(WaitFor([&] {
            const wxImage shot = GrabWindow(grid).ConvertToImage();
            labelInk = InkBox(shot, label);
            valueInk = InkBox(shot, value);
            return !labelInk.IsEmpty() && (r.row == 1 || !valueInk.IsEmpty());
        })) << "the label and the value show";
        // At least as much room after the label as before it.
        EXPECT_GE(labelArea.GetRight() - labelInk.GetRight(), labelInk.x - labelArea.x)
            << "label ink from " << labelInk.x << " to " << labelInk.GetRight()
            << ", its column from " << labelArea.x << " to " << labelArea.GetRight();
        if (r.sameBaseline) {
            EXPECT_LE(std::abs(labelInk.GetBottom() - valueInk.GetBottom()), 1)
                << "the label's baseline at " << labelInk.GetBottom() << ", the value's at "
                << valueInk.GetBottom();
        }
        if (!valueInk.IsEmpty()) {
            // The value's middle near the label's middle (the row's middle).
            const int labelMiddle = labelInk.y + labelInk.height / 2;
            const int valueMiddle = valueInk.y + valueInk.height / 2;
            EXPECT_LE(std::abs(labelMiddle - valueMiddle), 3)
                << "label middle " << labelMiddle << ", value middle " << valueMiddle;
        }
    }
}

TEST(ConfiguratorLook, HelpBulletsShowWhole)
{
    wxAppConsole* const testApp = wxApp::GetInstance();
    theApp = new K5194Config;
    wxApp::SetInstance(testApp);
    auto* frame = new K5194ConfigAppFrame(nullptr);
    frame->Show();

    // The topic of the main screen lists the five rows of the grid as bulleted items.
    ASSERT_TRUE(theApp->ShowHelp(frame, 1));
    wxTomelet* view = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (!view)
            view = FindIn<wxTomelet>(w);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->IsShownOnScreen(); }));

    // A bullet is a disc filled with (72, 80, 88) in a dark outline. Its filled pixels, row by
    // row; a bullet cut by the window's edge shows no fill, or only part of its outline.
    struct Bullet {
        wxRect fill;
    };
    std::vector<Bullet> bullets;
    wxImage shot;
    EXPECT_TRUE(WaitFor([&] {
        shot = GrabWindow(view).ConvertToImage();
        bullets.clear();
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth() / 4; ++x) {
                const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
                if (std::abs(r - 72) > 4 || std::abs(g - 80) > 4 || std::abs(b - 88) > 4)
                    continue;
                const wxRect px(x, y, 1, 1);
                if (!bullets.empty() && bullets.back().fill.GetBottom() + 1 >= y)
                    bullets.back().fill.Union(px);
                else
                    bullets.push_back({px});
            }
        return bullets.size() == 5u;
    })) << bullets.size()
        << " bullets seen";
    for (const Bullet& b : bullets) {
        SCOPED_TRACE(wxString::Format("bullet at %d,%d", b.fill.x, b.fill.y).ToStdString());
        // The outline closes the disc on its left and right, inside the page margin.
        const int y = b.fill.y + b.fill.height / 2;
        EXPECT_GE(b.fill.x - 2, 0);
        EXPECT_TRUE(b.fill.x >= 1 && Ink(shot, b.fill.x - 1, y)) << "the outline on the left";
        EXPECT_TRUE(Ink(shot, b.fill.GetRight() + 1, y)) << "the outline on the right";
        EXPECT_GE(b.fill.x - 1, view->marginX) << "in the page, not in its left margin";
    }

    frame->Destroy();
    Pump();
    EXPECT_FALSE(tl_IsOpen());
    delete theApp;
    theApp = nullptr;
    wxApp::SetInstance(testApp);
}
