// Worksheet text of large worksheets: Serialize and UnSerialize.
#include "Blocks.h"
#include "Serialize.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace
{

// Owns the block kinds as a list hung off the sentinel `head`, whose own fields are never used.
// Add prepends, so Kind finds the most recently added kind first.
struct Kinds {
    Kinds()
    {
        // Every parameter type: text, file, number, list, store field, store field or number.
        Add("event", "start", {});
        Add("flow", "loop", {{"var", ""}, {"oper", "==>0,!=>1"}, {"value", "0~100"}});
        Add("action", "all",
            {{"text", ""},
             {"*file", "*.wav"},
             {"n", "0~9999"},
             {"mode", "Off>0,On>1"},
             {"var", "_>0,Timer>1"},
             {"var2", "_>0,0~10"}});
    }
    ~Kinds()
    {
        // Unlinks and frees each kind it added. Both benchmarks delete their blocks before `k`
        // goes out of scope.
        while (ToolInfo* t = head.next) {
            head.next = t->next;
            delete t;
        }
    }
    void Add(const char* cat, const char* key,
             std::initializer_list<std::pair<const char*, const char*>> params)
    {
        // For each parameter, the name serves as both label and key and the mask is taken as
        // given. Tooltip and default stay empty, so entry i of all five arrays describes parameter
        // i.
        auto* t = new ToolInfo;
        t->category = cat;
        t->key = key;
        t->id = KindIdentifier(cat, key);
        for (auto& p : params) {
            t->plabel.Add(p.first);
            t->pkey.Add(p.first);
            t->pmask.Add(p.second);
            t->ptooltip.Add("");
            t->pdefault.Add("");
        }
        t->next = head.next;
        head.next = t;
    }
    ToolInfo* Kind(const char* key) const
    {
        // Linear search by key. An unknown key gives nullptr, which would then be handed to the
        // Block constructor.
        for (ToolInfo* t = head.next; t; t = t->next)
            if (t->key == key)
                return t;
        return nullptr;
    }
    ToolInfo head;
};

// A worksheet of `count` blocks: events holding loops holding actions, three levels deep.
Block* BuildTop(const Kinds& k, int count)
{
    Block* root = new Block;
    int made = 0;
    // Every inner loop also checks made < count, so exactly `count` blocks are built. A full
    // script is 1 event + 9 loops + 90 actions = 100 blocks, so 1000 gives 10 scripts.
    while (made < count) {
        Block* ev = new Block(wxPoint(made, made * 2), k.Kind("start"));
        root->Append(ev, nullptr);
        ++made;
        for (int l = 0; l < 9 && made < count; ++l) {
            Block* loop = new Block(wxPoint(10, 40 * l), k.Kind("loop"));
            loop->SetParameter(0, "counter");
            // Parameter 1 is the oper list: "1" is the value its mask gives to "!=".
            loop->SetParameter(1, "1");
            loop->SetParameter(2, "42");
            ev->AppendChild(loop);
            ++made;
            for (int a = 0; a < 10 && made < count; ++a) {
                Block* act = new Block(wxPoint(20, 30 * a), k.Kind("all"));
                act->SetParameter(0, "Hello world");
                act->SetParameter(1, "/media/sounds/welcome.wav");
                act->SetParameter(2, "1234");
                act->SetParameter(3, "1");
                act->SetParameter(4, "timer");
                act->SetParameter(5, "7");
                loop->AppendChild(act);
                ++made;
            }
        }
    }
    return root;
}

wxString SerializeAllTops(const Block* root)
{
    std::wstring text;
    // `root` is an empty head block, so its own fields are never written; the list starts at
    // m_next.
    SerializeListTo(text, root->m_next, SystemNames());
    return wxString(text);
}

void BM_Serialize(benchmark::State& state)
{
    Kinds k;
    Block* root = BuildTop(k, (int)state.range(0));
    for (auto _ : state) {
        wxString text = SerializeAllTops(root);
        benchmark::DoNotOptimize(text);
    }
    // DeleteTree frees what hangs off root but not root itself, hence the separate delete.
    root->DeleteTree();
    delete root;
}

void BM_UnSerialize(benchmark::State& state)
{
    Kinds k;
    Block* root = BuildTop(k, (int)state.range(0));
    const wxString text = SerializeAllTops(root);
    // Only the text is needed from here on; root stays allocated until the end.
    root->DeleteTree();
    for (auto _ : state) {
        // Appended at the tail, as the designer reads a worksheet: walking the list to its end
        // for every block would add time that grows with the square of the count.
        Block list;
        Block* tail = &list;
        size_t pos = 0;
        while (pos < text.length()) {
            int length = 0;
            Block* b = UnSerializeAt(text, pos, &length, &k.head);
            // pos moves on by the reported length even when no block comes back, so unreadable
            // lines are skipped.
            pos += length;
            if (b) {
                tail->Insert(b, nullptr);
                tail = b;
            }
        }
        // Frees the blocks read in this pass, so memory does not pile up across iterations.
        list.DeleteTree();
    }
    delete root;
}

} // namespace

BENCHMARK(BM_Serialize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnSerialize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Keeps wxWidgets initialised for the whole run, since every benchmark builds wxString values.
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
