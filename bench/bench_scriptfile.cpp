// Script files of large worksheets: SaveScript (every generation pass and the file written) and
// LoadScript followed by reading the records back into blocks; LoadScript of very large files
// that are no scripts, with the memory each load takes at its peak.
#include "CodeGen.h"
#include "CodeGenTarget.h"
#include "ScriptFile.h"
#include "Serialize.h"

#include <benchmark/benchmark.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// The system names of the benchmark's target.
const SystemNames& System()
{
    static const SystemNames names = [] {
        SystemNames n;
        n.AddSystemFunction("getkey");
        return n;
    }();
    return names;
}

wxString Text(const Block& root)
{
    std::wstring text;
    for (const Block* b = root.m_next; b; b = b->m_next)
        SerializeTo(text, b, System());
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

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), 0 when missing.
long StatusKiB(const char* field)
{
    long value = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0 && line[n] == ':')
                value = std::atol(line + n + 1);
        std::fclose(f);
    }
    return value;
}

// The memory one LoadScript of the file takes at its peak beyond what the process held before,
// in MiB. Measured in a new process of this program (started without copying this one, so that
// neither this process's freed memory nor its pages weigh on the figure or on later timings): the
// rise of its resident high-water mark over the load.
double PeakMiB(const wxString& path)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = '\0';
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string file(path.fn_str());
    char arg0[] = "bench_scriptfile", arg1[] = "--peak-of-load";
    char* const argv[] = {arg0, arg1, const_cast<char*>(file.c_str()), nullptr};
    pid_t child = -1;
    const bool started = posix_spawn(&child, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    double mib = -1;
    char text[64] = {};
    if (started && ::read(out[0], text, sizeof text - 1) > 0)
        mib = std::atof(text);
    ::close(out[0]);
    if (started)
        ::waitpid(child, nullptr, 0);
    return mib;
}

// The other side of PeakMiB.
int PeakOfLoad(const char* path)
{
    const long before = StatusKiB("VmRSS");
    wxString notes;
    benchmark::DoNotOptimize(LoadScript(wxString(path, wxConvFile), &notes));
    std::printf("%.3f\n", (double)(StatusKiB("VmHWM") - before) / 1024.0);
    return 0;
}

// A file of `megabytes` MB made of `line` repeated, written once per process.
wxString LargeFile(const char* name, const std::string& line, size_t megabytes)
{
    const wxString path = BenchPath().BeforeLast('/') + "/" + name;
    if (wxFileExists(path))
        return path;
    wxFFile f(path, "wb");
    std::string block;
    while (block.size() + line.size() <= (1u << 20))
        block += line;
    block.append((1u << 20) - block.size(), '\n');
    for (size_t n = 0; n < megabytes; ++n)
        f.Write(block.data(), block.size());
    return path;
}

// LoadScript of a large file that holds no data area (so nothing is kept): the time, the file's
// size and the peak memory of one load.
void BM_LoadLargeFile(benchmark::State& state, const char* name, const std::string& line,
                      size_t megabytes)
{
    const wxString path = LargeFile(name, line, megabytes);
    for (auto _ : state) {
        wxString notes;
        const wxString loaded = LoadScript(path, &notes);
        if (!loaded.empty())
            state.SkipWithError("the file holds no data area, yet something was read");
    }
    state.counters["MB"] = (double)megabytes * (1 << 20) / 1e6;
    state.counters["peak_MiB"] = PeakMiB(path);
}

void BM_SaveScript(benchmark::State& state)
{
    CodeGenTarget t;
    Build(t, (int)state.range(0));
    const wxString text = Text(t.root);
    const wxString path = BenchPath();
    for (auto _ : state) {
        if (!SaveScript(path, "demo", &t.root, &t.tools.head, System(), text,
                        "Benchmark notes\nline two"))
            state.SkipWithError("save failed");
    }
}

void BM_LoadScript(benchmark::State& state)
{
    CodeGenTarget t;
    Build(t, (int)state.range(0));
    const wxString path = BenchPath();
    SaveScript(path, "demo", &t.root, &t.tools.head, System(), Text(t.root), "notes");
    for (auto _ : state) {
        wxString notes;
        const wxString loaded = LoadScript(path, &notes);
        // Appended at the tail, as the designer reads a worksheet: walking the list to its end
        // for every block would add time that grows with the square of the count.
        Block list;
        Block* tail = &list;
        size_t pos = loaded.find('\n') + 1;
        int blocks = 0;
        while (pos < loaded.length()) {
            int length = 0;
            Block* b = UnSerializeAt(loaded, pos, &length, &t.tools.head);
            pos += length;
            if (b) {
                tail->Insert(b, nullptr);
                tail = b;
                ++blocks;
            }
        }
        benchmark::DoNotOptimize(blocks);
        list.DeleteTree();
    }
    state.counters["peak_MiB"] = PeakMiB(path);
}

} // namespace

BENCHMARK(BM_SaveScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// A generated program of 100 MB without the designer's comment area, and 16 MB of empty lines.
BENCHMARK_CAPTURE(BM_LoadLargeFile, program_100MB, "program.zlk",
                  "        say(\"Hello \\\"world\\\"\");\n", 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLargeFile, line_feeds_16MB, "linefeeds.zlk", "\n", 16)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer init;
    if (argc == 3 && std::strcmp(argv[1], "--peak-of-load") == 0)
        return PeakOfLoad(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    wxFileName::Rmdir(BenchPath().BeforeLast('/'), wxPATH_RMDIR_RECURSIVE);
    return 0;
}
