/*
 * Tests ParamBounds, a list built from a setting of parameter names, each with an optional
 * selector in brackets. The tests cover how the setting is read, exact-case lookups by name and
 * selector, defaults remembered for each selector value, and how a value is pushed to the blocks
 * of a tree. Items flattens the list into "name[selector]" strings so that a whole list can be
 * compared at once. The propagation test builds a small tree of play, beep and event blocks from a
 * ToolFixture and checks which blocks take a new value.
 */
#include "Blocks.h"
#include "ParamBounds.h"
#include "ToolFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The items as "name[selector]" in list order.
std::vector<wxString> Items(const ParamBounds& list)
{
    // Walks the next links from First in list order; an empty list gives an empty vector.
    std::vector<wxString> out;
    for (const ParamBoundsItem* i = list.First(); i; i = i->next)
        out.push_back(i->name + "[" + i->selector + "]");
    return out;
}

} // namespace

TEST(ParamBounds, SharedSettingSyntax)
{
    // Names are separated by commas or blanks and empty entries are dropped. An unclosed bracket
    // still takes the rest as the selector, text between "]" and the next separator is lost
    // ("A[s]x" gives A[s]), a leading bracket stays part of the name, and the items come out in
    // reverse order.
    struct Case {
        const char* setting;
        std::vector<wxString> items;
    } cases[] = {
        {"Volume, Track", {"Track[]", "Volume[]"}},
        {"Volume[Track]", {"Volume[Track]"}},
        {"Volume[Track", {"Volume[Track]"}},
        {"[x]", {"[x][]"}},
        {"", {}},
        {" ,\t, ", {}},
        {"A[s]x\tB,,C[t] ", {"C[t]", "B[]", "A[s]"}},
    };
    for (const Case& c : cases) {
        ParamBounds list;
        // CreateList reports success even for a setting with no names.
        EXPECT_TRUE(list.CreateList(c.setting));
        EXPECT_EQ(c.items, Items(list)) << c.setting;
    }
}

TEST(ParamBounds, LookupsCompareNamesExactly)
{
    ParamBounds list;
    list.CreateList("Volume[Track] Speed[Track] Mode Gain[Track]");
    // sel starts as "unchanged", so the test can see that a failed Find leaves it as it was.
    wxString sel = "unchanged";
    EXPECT_FALSE(list.Find("volume", &sel));
    EXPECT_EQ("unchanged", sel);
    EXPECT_TRUE(list.Find("Volume", &sel));
    EXPECT_EQ("Track", sel);
    EXPECT_TRUE(list.Find("Mode", &sel));
    EXPECT_EQ("", sel);
    // Find accepts a null output when only presence is asked.
    EXPECT_TRUE(list.Find("Mode", nullptr));
    // IsSelector matches selector names, not item names, and is case-sensitive.
    EXPECT_TRUE(list.IsSelector("Track"));
    EXPECT_FALSE(list.IsSelector("track"));
    EXPECT_FALSE(list.IsSelector("Volume"));

    // List order is the reverse of the setting: Gain, Mode, Speed, Volume.
    wxString name;
    // GetGlobal returns the item at the given index among those with that selector, in list order;
    // an empty selector picks the items that have none.
    EXPECT_TRUE(list.GetGlobal("Track", 0, &name));
    EXPECT_EQ("Gain", name);
    EXPECT_TRUE(list.GetGlobal("Track", 1, &name));
    EXPECT_EQ("Speed", name);
    EXPECT_TRUE(list.GetGlobal("Track", 2, &name));
    EXPECT_EQ("Volume", name);
    EXPECT_FALSE(list.GetGlobal("Track", 3, &name));
    EXPECT_TRUE(list.GetGlobal("", 0, &name));
    EXPECT_EQ("Mode", name);

    // GetPtr and Delete compare case-sensitively, like Find, and Delete reports false for a name
    // it does not hold.
    ASSERT_NE(nullptr, list.GetPtr("Speed"));
    EXPECT_EQ(nullptr, list.GetPtr("speed"));
    EXPECT_FALSE(list.Delete("speed"));
    EXPECT_TRUE(list.Delete("Speed"));
    EXPECT_FALSE(list.Find("Speed", nullptr));
    EXPECT_EQ((std::vector<wxString>{"Gain[Track]", "Mode[]", "Volume[Track]"}), Items(list));
    list.DeleteList();
    EXPECT_EQ(nullptr, list.First());
}

TEST(ParamBounds, RememberedDefaultsPerSelectorValue)
{
    ParamBounds list;
    list.CreateList("Volume[Track]");
    EXPECT_EQ("fb", list.GetDefault("Volume", "A", "fb"));
    EXPECT_EQ("fb", list.GetDefault("Nothing", "A", "fb"));
    EXPECT_FALSE(list.SetDefault("Nothing", "A", "1"));

    EXPECT_TRUE(list.SetDefault("Volume", "A", "10"));
    // "A" and "a" fill one slot, because selector values compare ignoring case and the later value
    // replaces the earlier, so there are two slots (A, B) in the parallel arrays.
    EXPECT_TRUE(list.SetDefault("Volume", "a", "20"));
    EXPECT_TRUE(list.SetDefault("Volume", "B", "30"));
    const ParamBoundsItem* item = list.GetPtr("Volume");
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(2u, item->m_selvalue.GetCount());
    EXPECT_EQ(item->m_selvalue.GetCount(), item->m_defvalue.GetCount());
    EXPECT_EQ("20", list.GetDefault("Volume", "A", "fb"));
    EXPECT_EQ("30", list.GetDefault("Volume", "b", "fb"));

    // The default is a copy: changing the list afterwards leaves it intact.
    const wxString held = list.GetDefault("Volume", "A", "fb");
    list.DeleteList();
    EXPECT_EQ("20", held);
}

TEST(ParamBounds, SelectorValueAndPropagation)
{
    ToolFixture tools;
    ToolInfo* play =
        tools.Add("action", "play", {{"Track", "track", "", ""}, {"Volume", "vol", "0~9", ""}});
    ToolInfo* beep = tools.Add("action", "beep", {{"volume", "v", "0~9", ""}});
    ToolInfo* ev = tools.Add("event", "start");

    // The event holds p1 (track "a") and p2 (track "B", volume 3); beep b1 and p3, which has no
    // values, stand at top level.
    Block root;
    Block* e = new Block(wxPoint(0, 0), ev);
    root.Append(e, nullptr);
    Block* p1 = new Block(wxPoint(0, 0), play);
    p1->SetParameter(0, "a");
    e->AppendChild(p1);
    Block* p2 = new Block(wxPoint(0, 0), play);
    p2->SetParameter(0, "B");
    p2->SetParameter(1, "3");
    e->AppendChild(p2);
    Block* b1 = new Block(wxPoint(0, 0), beep);
    root.Append(b1, nullptr);
    Block* p3 = new Block(wxPoint(0, 0), play); // no values at all
    root.Append(p3, nullptr);

    ParamBounds list;
    // The selector parameter is found by name ignoring case and the block's value is returned; an
    // unknown name or a kind without it gives an empty text.
    EXPECT_EQ("B", list.GetSelValue(play, p2, "TRACK"));
    EXPECT_EQ("", list.GetSelValue(play, p2, "nothing"));
    EXPECT_EQ("", list.GetSelValue(beep, b1, "volume"));

    // With a selector: only blocks whose selector value matches (ignoring case), nested too;
    // kinds without the selector parameter are left alone.
    list.PropagateGlobal(&root, "VOLUME", "7", "track", "A");
    // p1's "a" matches "A", so p1 takes 7, and its parameter list grows to two entries; p2's "B"
    // and p3's empty track do not match.
    EXPECT_EQ("7", p1->GetParameter(1));
    EXPECT_EQ(2u, p1->m_params.GetCount());
    EXPECT_EQ("3", p2->GetParameter(1));
    EXPECT_EQ("", b1->GetParameter(0));
    EXPECT_EQ("", p3->GetParameter(1));

    // Without a selector: every block with a parameter of that label. The blocks whose value
    // changed are named, in walking order, so that their pictures can be redrawn.
    std::vector<Block*> changed;
    // p2 already holds 5, so the propagation below leaves it out of changed.
    p2->SetParameter(1, "5");
    list.PropagateGlobal(&root, "Volume", "5", "", "", &changed);
    EXPECT_EQ("5", p1->GetParameter(1));
    EXPECT_EQ("5", p2->GetParameter(1));
    EXPECT_EQ("5", b1->GetParameter(0));
    EXPECT_EQ("5", p3->GetParameter(1));
    // Only the Volume parameter is set; p3's selector stays empty.
    EXPECT_EQ("", p3->GetParameter(0));
    EXPECT_EQ(changed, (std::vector<Block*>{p1, b1, p3})) << "p2 held 5 already";
    changed.clear();
    // Repeating the same propagation changes no value, so changed stays empty.
    list.PropagateGlobal(&root, "Volume", "5", "", "", &changed);
    EXPECT_TRUE(changed.empty());
    root.DeleteTree();
}
