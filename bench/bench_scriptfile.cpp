// Script files of large worksheets: SaveScript (every generation pass and the file written) and
// LoadScript followed by reading the records back into blocks.
#include "CodeGen.h"
#include "CodeGenTarget.h"
#include "ScriptFile.h"
#include "Serialize.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

namespace
{

// A worksheet of `count` blocks: button events holding loops, ifs with else, and actions and
// stores of every parameter type over twenty store fields, three levels deep; one boot block and
// one timer event with a configuration line.
void Build(CodeGenTarget& t, int count)
{
    int made = 0;
    auto field = [](int n) { return wxString::Format("field%d", n % 20); };
    Block* boot = t.Put(nullptr, t.boot);
    t.Put(boot, t.set, {"field0", "0"});
    Block* timer = t.Put(nullptr, t.timer, {"5"});
    t.Put(timer, t.add, {"field1", "1"});
    made = 4;
    for (int e = 0; made < count; ++e) {
        Block* ev = t.Put(nullptr, t.button, {e % 2 ? "1" : "2"});
        ++made;
        for (int l = 0; l < 9 && made < count; ++l) {
            Block* flow = t.Put(ev, l % 3 == 0 ? t.iff : t.loop,
                                {"", l % 3 == 2 ? "6" : "4", l % 2 ? "10" : "field3"});
            flow->SetParameter(0, field(l));
            ++made;
            for (int a = 0; a < 10 && made < count; ++a, ++made) {
                switch (a % 6) {
                case 0:
                    t.Put(flow, t.say, {"Hello \"world\""});
                    break;
                case 1:
                    t.Put(flow, t.play, {"/media/sounds/welcome.wav"});
                    break;
                case 2:
                    t.Put(flow, t.wait, {"25"});
                    break;
                case 3:
                    t.Put(flow, t.led, {"1"});
                    break;
                case 4:
                    t.Put(flow, t.add, {""})->SetParameter(0, field(a + l));
                    break;
                default:
                    t.Put(flow, t.settext, {"", "text"})->SetParameter(0, field(a + l + 7));
                    break;
                }
            }
            if (l % 3 == 0 && made < count) {
                Block* el = t.Put(ev, t.elsee);
                ++made;
                if (made < count) {
                    t.Put(el, t.say, {"no"});
                    ++made;
                }
            }
        }
    }
}

wxString Text(const Block& root)
{
    std::wstring text;
    for (const Block* b = root.m_next; b; b = b->m_next)
        SerializeTo(text, b);
    return wxString(text);
}

wxString BenchPath()
{
    static const wxString dir = [] {
        wxString d = wxFileName::CreateTempFileName("benchscript");
        wxRemoveFile(d);
        wxMkdir(d);
        return d;
    }();
    return dir + "/bench.zlk";
}

void BM_SaveScript(benchmark::State& state)
{
    CodeGenTarget t;
    Build(t, (int)state.range(0));
    const wxString text = Text(t.root);
    const wxString path = BenchPath();
    for (auto _ : state) {
        if (!SaveScript(path, "demo", &t.root, &t.tools.head, text, "Benchmark notes\nline two"))
            state.SkipWithError("save failed");
    }
}

void BM_LoadScript(benchmark::State& state)
{
    CodeGenTarget t;
    Build(t, (int)state.range(0));
    const wxString path = BenchPath();
    SaveScript(path, "demo", &t.root, &t.tools.head, Text(t.root), "notes");
    for (auto _ : state) {
        wxString notes;
        const wxString loaded = LoadScript(path, &notes);
        Block list;
        size_t pos = loaded.find('\n') + 1;
        int blocks = 0;
        while (pos < loaded.length()) {
            int length = 0;
            Block* b = UnSerializeAt(loaded, pos, &length, &t.tools.head);
            pos += length;
            if (b) {
                list.Append(b, nullptr);
                ++blocks;
            }
        }
        benchmark::DoNotOptimize(blocks);
        list.DeleteTree();
    }
}

} // namespace

BENCHMARK(BM_SaveScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer init;
    AddSystemFunction("getkey");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    wxFileName::Rmdir(BenchPath().BeforeLast('/'), wxPATH_RMDIR_RECURSIVE);
    return 0;
}
