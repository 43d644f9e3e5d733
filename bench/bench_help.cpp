// Help library: wildcard search over a 1 MB document (as the help window searches every topic)
// and decoding a 400 x 300 picture; the document checker of `tlc --check` on that document and on
// a crafted one whose records overlap at shifted offsets.
#include "OverlappingDoc.h"
#include "tlcheck.h"
#include "tllib.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

extern const unsigned char bench_help_doc[];
extern const unsigned int bench_help_doc_size;

namespace
{

// The page view's search, as the help window runs it with case ignored. With `record` false the
// hits are only counted, to tell the search from the list appends.
int SearchAll(const char* pattern, bool accents, TL_SEARCHRESULT** hits, bool record = true)
{
    tl_search_clearall(hits);
    return tl_search_document(bench_help_doc, pattern, 0, true, accents, record ? hits : nullptr);
}

void BM_SearchWildcard(benchmark::State& state, const char* pattern, bool accents, bool record)
{
    TL_SEARCHRESULT* hits = nullptr;
    int found = 0;
    for (auto _ : state)
        found = SearchAll(pattern, accents, &hits, record);
    state.counters["hits"] = found;
    state.counters["MB"] = bench_help_doc_size / 1e6;
    tl_search_clearall(&hits);
}

void BM_DecodePicture(benchmark::State& state)
{
    TL_PICTURE* cache = nullptr;
    int w = 0, h = 0;
    for (auto _ : state) {
        tl_picture_clearall(&cache);
        benchmark::DoNotOptimize(tl_picture_get(bench_help_doc, &cache, 0, &w, &h));
    }
    state.counters["pixels"] = w * h;
    tl_picture_clearall(&cache);
}

// The checker as `tlc --check` runs it, with the list of problems.
void Check(benchmark::State& state, const unsigned char* doc, size_t size)
{
    int problems = 0;
    for (auto _ : state) {
        std::vector<std::string> list;
        problems = tl_check_document(doc, size, &list);
    }
    state.counters["MB"] = (double)size / 1e6;
    state.counters["problems"] = problems;
}

void BM_CheckDocument(benchmark::State& state)
{
    Check(state, bench_help_doc, bench_help_doc_size);
}

// 2.3 MB: records of about 8 KB (1,000 format codes) that begin at every eighth byte, a
// thousand topics each starting eight bytes after the one before.
void BM_CheckOverlappingRecords(benchmark::State& state)
{
    const std::vector<unsigned char> doc = OverlappingDoc(2300000, 1000);
    Check(state, doc.data(), doc.size());
}

} // namespace

BENCHMARK(BM_CheckDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckOverlappingRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWildcard, separator, "drag/drop", false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWildcard, case, "conf*ion", false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWildcard, case_count_only, "conf*ion", false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWildcard, case_accents, "r?sum*", true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
