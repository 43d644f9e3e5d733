// Painting the worksheet: the order of the layers, clipping, hit tests, deep scripts, and a script
// opened from its file painted in the real window.
#include "DropPlace.h"
#include "WorksheetFixture.h"

using namespace guitest;

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(Worksheet, PaintOrderIsBlockFocusMarkWarningThenChildren)
{
    Block* ev = Top(event, 20, 10);
    Child(ev, action);
    Child(ev, action);
    Compose();
    frame->SetBlockFocus(ev, false);
    ev->m_error = "Something is wrong";
    // The outline is drawn on the rim, its inside is transparent: a pixel of it under the warning
    // triangle, one beside it, and one of the inside where the block shows.
    ASSERT_NE(frame->GetBlockFocusMark(), nullptr);
    const wxImage mark = frame->GetBlockFocusMark()->ConvertToImage();
    const auto opaque = [&](int x, int y) {
        return !(mark.HasAlpha() && mark.GetAlpha(x, y) < 255) &&
               !(mark.HasMask() && mark.GetRed(x, y) == mark.GetMaskRed() &&
                 mark.GetGreen(x, y) == mark.GetMaskGreen() &&
                 mark.GetBlue(x, y) == mark.GetMaskBlue());
    };
    const auto find = [&](const wxRect& area, bool wanted) {
        for (int y = area.y; y <= area.GetBottom(); ++y)
            for (int x = area.x; x <= area.GetRight(); ++x)
                if (opaque(x, y) == wanted)
                    return wxPoint(x, y);
        return wxPoint(-1, -1);
    };
    const wxPoint underWarning = find(wxRect(0, 0, 25, 23), true);
    const wxPoint rim = find(wxRect(30, 0, 100, 26), true);
    const wxPoint inside = find(wxRect(30, 8, 100, 10), false);
    ASSERT_NE(underWarning, wxPoint(-1, -1));
    ASSERT_NE(rim, wxPoint(-1, -1));
    ASSERT_NE(inside, wxPoint(-1, -1));
    const wxColour outline(mark.GetRed(rim.x, rim.y), mark.GetGreen(rim.x, rim.y),
                           mark.GetBlue(rim.x, rim.y));

    const wxBitmap shot = PaintToBitmap(
        400, 200, [&](wxDC& dc) { frame->DrawBlock(dc, sheet.m_next, wxPoint(0, 0)); });
    const wxImage image = shot.ConvertToImage();
    const auto originAt = [&](const wxPoint& p) {
        const wxColour c(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
        return Origin{c.Blue(), c.Red(), c.Green()};
    };
    const wxPoint at(20, 10);
    EXPECT_EQ(Describe(originAt(at + underWarning)),
              Describe({T_ERROR, underWarning.x, underWarning.y}))
        << "warning over the focus outline";
    EXPECT_EQ(PixelAt(shot, at.x + rim.x, at.y + rim.y), outline) << "outline over the block";
    EXPECT_EQ(Describe(originAt(at + inside)), Describe({T_EVENT, inside.x, inside.y}))
        << "the block itself inside the outline";
    struct Probe {
        int x, y;
        Origin expected;
    } probes[] = {
        {20 + 8 + 40, 10 + 26 + 10, {T_ACTION, 40, 10}}, // child over its parent, at (8, 26)
        {20 + 3, 10 + 26 + 10, {T_EVENT, 3, 29}},        // the parent's bar beside the child
        {20 + 8 + 12, 10 + 26 + 2, {T_EVENT, 20, 28}},   // the parent's plug through the socket
        {20 + 8 + 12, 10 + 52 + 2, {T_ACTION, 12, 28}},  // the first child's plug under the next
        {20 + 8 + 40, 10 + 52 + 10, {T_ACTION2, 40, 10}},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Describe(originAt(wxPoint(p.x, p.y))), Describe(p.expected))
            << "at (" << p.x << ", " << p.y << ")";
}

TEST_F(Worksheet, ClippedPaintStillDrawsNestedBlocksThatReachIntoTheClip)
{
    Block* ev = Top(event, 10, 10);
    for (int i = 0; i < 20; ++i)
        Child(ev, action);
    Compose();
    Block* last = ev->m_childroot->m_next;
    while (last->m_next)
        last = last->m_next;
    const wxPoint at = frame->BlockAbsPos(last) + wxPoint(40, 10);
    const wxBitmap shot = PaintToBitmap(300, 700, [&](wxDC& dc) {
        dc.SetClippingRegion(wxRect(at, wxSize(5, 5)));
        frame->DrawBlock(dc, sheet.m_next, wxPoint(0, 0));
    });
    const wxColour c = PixelAt(shot, at.x, at.y);
    EXPECT_EQ(c.Blue(), T_ACTION2) << "the 20th action (even sequence) drawn";
    EXPECT_EQ(c.Red(), 40);
}

TEST_F(Worksheet, SubtreeBlitAndWarningHitTest)
{
    Block* ev = Top(event, 100, 50);
    Block* a = Child(ev, action);
    Block* b = Child(ev, action);
    Block* other = Top(action, 110, 60); // overlaps the event's corner
    Compose();

    wxBitmap image(200, 120);
    {
        wxMemoryDC dc(image);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        frame->BlockBlit(dc, wxPoint(5, 5), ev);
    }
    EXPECT_EQ(PixelAt(image, 5 + 8 + 40, 5 + 52 + 10).Blue(), T_ACTION2) << "second child";
    EXPECT_EQ(PixelAt(image, 5 + 30, 5 + 10).Blue(), T_EVENT);

    struct Row {
        wxPoint point;
        Block* expected;
    } rows[] = {
        {{100, 50}, ev},    {{124, 72}, ev},     {{125, 72}, other},   {{124, 73}, other},
        {{108, 76}, a},     {{132, 98}, a},      {{110, 102}, b},      {{112, 62}, ev},
        {{130, 70}, other}, {{99, 50}, nullptr}, {{140, 90}, nullptr},
    };
    for (const Row& r : rows)
        EXPECT_EQ(frame->FindBlockWarning(&sheet, r.point, wxPoint(0, 0)), r.expected)
            << "at (" << r.point.x << ", " << r.point.y << ")";
}

TEST_F(Worksheet, ThousandLevelsAreFormattedPaintedHitAndSnapshot)
{
    // The deepest tree the worksheet text carries: an event, nested loops, an action at the bottom.
    const int levels = 1000;
    ASSERT_LE(levels, MaxBlockNesting);
    Block* top = Top(event, 100, 50);
    Block* deepest = top;
    for (int level = 2; level < levels; ++level)
        deepest = Child(deepest, loop);
    deepest = Child(deepest, action);

    // Geometry: every nested block sits below its parent's header; the sizes add up level by
    // level (no pictures: the default width, a header high, loops a foot more).
    frame->FormatBlock(top, false);
    const int W = DefaultBlockWidth, H = HeaderHeight, indent = ChildIndent;
    EXPECT_EQ(wxPoint(indent, H), deepest->m_pos);
    wxSize size;
    frame->CalcBlockSize(top, size, true);
    EXPECT_EQ(wxSize(W + indent * (levels - 1), H + (H + FlowFootHeight) * (levels - 2) + H), size);
    EXPECT_EQ(wxSize(W, H + PictureOverhang), top->GetOutline());
    const wxPoint bottom = frame->BlockAbsPos(deepest);
    EXPECT_EQ(wxPoint(100 + indent * (levels - 1), 50 + H * (levels - 1)), bottom);

    // Painting and the blit of the subtree reach the third level and go all the way down.
    wxBitmap image(200, 150);
    for (int pass = 0; pass < 2; ++pass) {
        {
            wxMemoryDC dc(image);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            if (pass == 0)
                frame->DrawBlock(dc, top, wxPoint(-100, -50));
            else
                frame->BlockBlit(dc, wxPoint(0, 0), top);
        }
        const int tag = PixelAt(image, 16 + 40, 52 + 10).Blue();
        EXPECT_TRUE(tag == T_FLOW || tag == T_FLOW2) << "pass " << pass << ": tag " << tag;
    }
    EXPECT_EQ(deepest, frame->FindBlockWarning(&sheet, bottom, wxPoint(0, 0)));

    // The worksheet text (of the undo snapshot) holds every level and gives the same tree back.
    const wxString text = Serialize(top, frame->GetSystemFuncs());
    int length = 0;
    std::unique_ptr<Block> back(UnSerializeAt(text, 0, &length, &frame->GetToolList()));
    ASSERT_TRUE(back);
    EXPECT_EQ((int)text.length(), length);
    EXPECT_EQ(text, Serialize(back.get(), frame->GetSystemFuncs()));
}

// ---------------------------------------------------------------------------------------------
// A script opened from its file, painted in the real window

TEST(WorksheetWindow, ScriptFromAFileIsPaintedInTheWindowAlsoWhenScrolled)
{
    auto* frame = NewFrame();
    // The real demo target's kinds with their real pictures.
    cfgKit target(wxString(TESSEL_SOURCE_DIR) + "/target/srboard.zpd");
    struct Category {
        const char* section;
        const char* name;
        wxScrolledWindow* page;
    } categories[] = {{"Event", "event", frame->m_panelEvents},
                      {"Action", "action", frame->m_panelActions},
                      {"Flow", "flow", frame->m_panelFlow},
                      {"Store", "store", frame->m_panelStore}};
    for (const Category& c : categories)
        for (int i = 0;; ++i) {
            const wxString key = target.getkey(c.section, i);
            if (key.empty())
                break;
            frame->ToolAdd(c.page, key, target.gets(c.section, key, ""), c.name, target);
        }
    const int startId = KindIdentifier("event", "Button");
    const int playId = KindIdentifier("action", "Play");
    const int waitId = KindIdentifier("action", "Wait");
    ASSERT_NE(frame->GetToolList().Find(startId), nullptr);
    ASSERT_NE(frame->GetToolList().Find(playId), nullptr);

    // Save a worksheet as a script file and open it as start-up does.
    const wxString project =
        wxString::Format("%d\t40 30\t2\t1\n%d\t0 0\t0\t\"/media/hello.wav\"\t80\n"
                         "%d\t0 0\t0\t500\n%d\t400 900\t0\t2\n",
                         startId, playId, waitId, startId);
    frame->UnSerializeAll("[srboard]\n" + project, true);
    const wxString path = wxFileName::CreateTempFileName("sheet") + ".zlk";
    {
        ChooserAnswers chooser;
        chooser.Then(path);
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        frame->ProcessWindowEvent(saveAs);
    }
    ASSERT_TRUE(wxFileExists(path));
    frame->ClearWorksheet();
    wxString notes;
    const wxString text = LoadScript(path, &notes);
    ASSERT_FALSE(text.empty());
    frame->UnSerializeAll(text, true);
    frame->LayoutWorksheet();
    frame->CalcWorksheetOutline();

    frame->SetSize(800, 600);
    ASSERT_TRUE(ShowAndWait(frame));
    wxScrolledWindow* sheet = frame->m_panelWorksheet;
    ASSERT_TRUE(SheetSettled(frame));
    ASSERT_GE(sheet->GetVirtualSize().y, 900 + 32) << "scrolling reaches the lower script";

    // Compare what the window shows with each block's own picture at its place.
    auto shows = [&](Block* b, const wxPoint& probe) {
        const wxPoint abs = frame->BlockAbsPos(b);
        const wxImage pic = b->m_bitmap->ConvertToImage();
        const wxColour want(pic.GetRed(probe.x, probe.y), pic.GetGreen(probe.x, probe.y),
                            pic.GetBlue(probe.x, probe.y));
        const wxPoint at = sheet->CalcScrolledPosition(abs + probe);
        return WaitFor([&] { return PixelAt(GrabWindow(sheet), at.x, at.y) == want; });
    };
    Block* button = frame->GetBlockRoot().m_next;
    ASSERT_NE(button, nullptr);
    Block* play = button->m_childroot->m_next;
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(frame->BlockAbsPos(play), button->m_pos + wxPoint(ChildIndent, HeaderHeight));
    sheet->Refresh();
    EXPECT_TRUE(shows(button, wxPoint(40, 12)));
    EXPECT_TRUE(shows(play, wxPoint(30, 12)));
    EXPECT_TRUE(shows(play->m_next, wxPoint(30, 12)));

    // Scroll to the second script: it is drawn at its place less the scroll offset. (Scrolled
    // both ways: the width the scroll bars leave differs by a few pixels with their state.)
    Block* lower = button->m_next;
    ASSERT_NE(lower, nullptr);
    int ux = 0, uy = 0;
    sheet->GetScrollPixelsPerUnit(&ux, &uy);
    sheet->Scroll((lower->m_pos.x - 100) / ux, (lower->m_pos.y - 100) / uy);
    ASSERT_GT(sheet->GetViewStart().x, 0);
    sheet->Refresh();
    EXPECT_TRUE(shows(lower, wxPoint(40, 12)));

    // The insertion mark shows unless its position is (-1, -1), also at x -1: at the left edge.
    BlockDrag drag(*frame);
    const wxImage mark = drag.GetInsertMark()->ConvertToImage();
    int mx = 0, my = 0;
    for (my = 0; my < mark.GetHeight(); ++my) {
        for (mx = 1; mx < mark.GetWidth(); ++mx)
            if (!mark.HasAlpha() || mark.GetAlpha(mx, my) == 255)
                break;
        if (mx < mark.GetWidth())
            break;
    }
    const wxColour markColour(mark.GetRed(mx, my), mark.GetGreen(mx, my), mark.GetBlue(mx, my));
    ASSERT_NE(markColour, *wxWHITE);
    const auto markPixel = [&](const wxPoint& pos) {
        EXPECT_TRUE(drag.ShowInsertMark(pos)) << "the mark moved";
        // Worksheet (-1, 40) at the bitmap's (0, 0): the mark's pixel lies InsertMarkPaintOffset
        // lower.
        const wxBitmap shot = PaintToBitmap(200, 100, [&](wxDC& dc) {
            dc.SetDeviceOrigin(1, -40);
            drag.DrawInsertMark(dc);
        });
        return PixelAt(shot, mx, InsertMarkPaintOffset + my);
    };
    EXPECT_EQ(markPixel(wxPoint(-1, 40)), markColour);
    EXPECT_EQ(markPixel(wxPoint(-1, -1)), *wxWHITE) << "(-1, -1): no mark";

    wxRemoveFile(path);
    frame->Destroy();
    Pump();
}
