// INI files the size of a large target definition file: every call reads the file from the start.
#include "cfgKit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

// A file of sections x keys entries in a folder of its own.
struct IniFixture {
    std::string dir, path;
    IniFixture(int sections, int keys)
    {
        const char* base = getenv("TMPDIR");
        dir = std::string(base && *base ? base : "/tmp") + "/bench_cfgkit-XXXXXX";
        if (!mkdtemp(dir.data()))
            abort();
        path = dir + "/target.zpd";
        FILE* f = fopen(path.c_str(), "wb");
        for (int s = 0; s < sections; ++s) {
            fprintf(f, "[block%d]\n; kind %d\n", s, s);
            for (int k = 0; k < keys; ++k)
                fprintf(f, "param%d = \"label %d;%d\" ; comment\n", k, s, k);
            fputc('\n', f);
        }
        fclose(f);
    }
    ~IniFixture()
    {
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
};

void LastValue(benchmark::State& state)
{
    const int sections = (int)state.range(0);
    IniFixture ini(sections, 10);
    const std::string section = "block" + std::to_string(sections - 1);
    char buf[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ini_gets(section.c_str(), "param9", "", buf, sizeof buf, ini.path.c_str()));
}
BENCHMARK(LastValue)->Arg(10)->Arg(100);

// What reading a whole target file costs: every key of every section, one call each.
void WholeFile(benchmark::State& state)
{
    const int sections = (int)state.range(0);
    IniFixture ini(sections, 10);
    char name[512], key[512], value[512];
    for (auto _ : state) {
        for (int s = 0; ini_getsection(s, name, sizeof name, ini.path.c_str()) > 0; ++s)
            for (int k = 0; ini_getkey(name, k, key, sizeof key, ini.path.c_str()) > 0; ++k)
                ini_gets(name, key, "", value, sizeof value, ini.path.c_str());
    }
    state.SetItemsProcessed(state.iterations() * sections * 10);
}
BENCHMARK(WholeFile)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// A value of changing length rewrites the file; one of the same length is written in place.
void Rewrite(benchmark::State& state)
{
    IniFixture ini(100, 10);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        ini_puts("block50", "param5", flip ? "short" : "a longer value", ini.path.c_str());
    }
}
BENCHMARK(Rewrite);

void InPlace(benchmark::State& state)
{
    IniFixture ini(100, 10);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        ini_puts("block50", "param5", flip ? "one" : "two", ini.path.c_str());
    }
}
BENCHMARK(InPlace);

} // namespace

BENCHMARK_MAIN();
