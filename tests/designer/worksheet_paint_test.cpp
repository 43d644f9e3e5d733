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
    Block* child = Child(ev, action);
    Block* next = Child(ev, action);
    Compose();
    ev->m_error = "Something is wrong";
    frame->FocusBlock = ev;
    delete frame->BlockFocusMark;
    frame->BlockFocusMark = Coded(160, 32, T_FOCUS, false);
    {
        // The outline is drawn only on the rim; its inside stays transparent.
        wxImage m = frame->BlockFocusMark->ConvertToImage();
        for (int y = 2; y < 30; ++y)
            for (int x = 2; x < 158; ++x)
                m.SetAlpha(x, y, 0);
        *frame->BlockFocusMark = wxBitmap(m);
    }

    const wxBitmap shot = PaintToBitmap(
        400, 200, [&](wxDC& dc) { frame->DrawBlock(dc, frame->BlockRoot.m_next, wxPoint(0, 0)); });
    const wxImage image = shot.ConvertToImage();
    struct Probe {
        int x, y;
        Origin expected;
    } probes[] = {
        {20 + 1, 10 + 1, {T_ERROR, 1, 1}},               // warning over the focus outline
        {20 + 30, 10 + 0, {T_FOCUS, 30, 0}},             // outline over the block
        {20 + 30, 10 + 10, {T_EVENT, 30, 10}},           // the block itself
        {20 + 8 + 40, 10 + 26 + 10, {T_ACTION, 40, 10}}, // child over its parent, at (8, 26)
        {20 + 3, 10 + 26 + 10, {T_EVENT, 3, 29}},        // the parent's bar beside the child
        {20 + 8 + 12, 10 + 26 + 2, {T_EVENT, 20, 28}},   // the parent's plug through the socket
        {20 + 8 + 12, 10 + 52 + 2, {T_ACTION, 12, 28}},  // the first child's plug under the next
        {20 + 8 + 40, 10 + 52 + 10, {T_ACTION2, 40, 10}},
    };
    for (const Probe& p : probes) {
        const wxColour c(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
        const Origin got{c.Blue(), c.Red(), c.Green()};
        EXPECT_EQ(Describe(got), Describe(p.expected)) << "at (" << p.x << ", " << p.y << ")";
    }
    (void)child;
    (void)next;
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
        frame->DrawBlock(dc, frame->BlockRoot.m_next, wxPoint(0, 0));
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
        EXPECT_EQ(frame->FindBlockWarning(&frame->BlockRoot, r.point, wxPoint(0, 0)), r.expected)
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
    EXPECT_EQ(deepest, frame->FindBlockWarning(&frame->BlockRoot, bottom, wxPoint(0, 0)));

    // The undo snapshot holds every level and gives the same tree back.
    const wxString text = frame->SerializeAll(false);
    int length = 0;
    std::unique_ptr<Block> back(UnSerializeAt(text, 0, &length, &frame->ToolList));
    ASSERT_TRUE(back);
    EXPECT_EQ((int)text.length(), length);
    EXPECT_EQ(text, Serialize(back.get(), frame->SystemFuncs));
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
    ASSERT_NE(frame->ToolList.Find(startId), nullptr);
    ASSERT_NE(frame->ToolList.Find(playId), nullptr);

    // Save a worksheet as a script file and open it as start-up does.
    const wxString project =
        wxString::Format("%d\t40 30\t2\t1\n%d\t0 0\t0\t\"/media/hello.wav\"\t80\n"
                         "%d\t0 0\t0\t500\n%d\t400 900\t0\t2\n",
                         startId, playId, waitId, startId);
    frame->UnSerializeAll(project, true);
    const wxString path = wxFileName::CreateTempFileName("sheet") + ".zlk";
    ASSERT_TRUE(SaveScript(path, "srboard", &frame->BlockRoot, &frame->ToolList, frame->SystemFuncs,
                           project, "notes"));
    frame->BlockRoot.DeleteTree();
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
    Block* button = frame->BlockRoot.m_next;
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

    // The insertion mark shows unless its position is (-1, -1); it lies at the left edge.
    sheet->Scroll(0, sheet->GetViewStart().y);
    frame->Drag.InsertMarkPos = wxPoint(-1, lower->m_pos.y);
    sheet->Refresh();
    const wxImage mark = frame->Drag.DragInsertMark->ConvertToImage();
    int mx = 0, my = 0;
    for (my = 0; my < mark.GetHeight(); ++my) {
        for (mx = 1; mx < mark.GetWidth(); ++mx)
            if (!mark.HasAlpha() || mark.GetAlpha(mx, my) == 255)
                break;
        if (mx < mark.GetWidth())
            break;
    }
    const wxColour markColour(mark.GetRed(mx, my), mark.GetGreen(mx, my), mark.GetBlue(mx, my));
    const wxPoint markAt =
        sheet->CalcScrolledPosition(wxPoint(-1 + mx, lower->m_pos.y + InsertMarkPaintOffset + my));
    EXPECT_TRUE(
        WaitFor([&] { return PixelAt(GrabWindow(sheet), markAt.x, markAt.y) == markColour; }));

    wxRemoveFile(path);
    frame->Drag.InsertMarkPos = wxPoint(-1, -1);
    frame->BlockRoot.DeleteTree();
    frame->ToolDeleteAll();
    frame->Destroy();
    Pump();
}
