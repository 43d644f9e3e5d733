// The help page view: laying out and painting the longest topic of a 1 MB help document, as every
// paint of the help window does. Needs a display:
//   xvfb-run -a build/bench/bench_helpview
#include "GuiBench.h"
#include "wxTomelet.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

extern const unsigned char bench_helpview_doc[];
extern const unsigned int bench_helpview_doc_size;

namespace
{

wxFrame* g_frame = nullptr;
wxTomelet* g_view = nullptr;

// The topic with the most paragraph bytes.
int LongestTopic(unsigned* bytes, unsigned* paragraphs)
{
    int best = -1;
    *bytes = 0;
    const unsigned count = tl_topic_count(bench_helpview_doc);
    for (unsigned i = 0; i < count; ++i) {
        const TL_TOPIC* t = tl_topic_by_index(bench_helpview_doc, i);
        unsigned size = 0;
        const TL_LINE_RECORD* r = tl_topic_first(bench_helpview_doc, t);
        for (unsigned p = 0; r && p < t->paragraphs; ++p, r = tl_para_next(r))
            size += r->size;
        if (size > *bytes) {
            *bytes = size;
            *paragraphs = t->paragraphs;
            best = t->id;
        }
    }
    return best;
}

void Paint(benchmark::State& state, const char* search, bool cold)
{
    unsigned bytes = 0, paragraphs = 0;
    const int topic = LongestTopic(&bytes, &paragraphs);
    if (topic < 0 || !g_view->SetTopic(unsigned(topic), -1)) {
        state.SkipWithError("no topic");
        return;
    }
    g_view->SearchText(search, true, false);
    // A page as large as the help window's view (500 x 600 window).
    wxBitmap page(480, 540, 24);
    wxMemoryDC dc(page);
    for (auto _ : state) {
        if (cold) {
            // New fonts: nothing of an earlier layout is known, as on a topic's first paint.
            state.PauseTiming();
            g_view->SetFontSize(g_view->fontSize);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(g_view->renderpage(dc));
    }
    dc.SelectObject(wxNullBitmap);
    state.counters["topic_KB"] = bytes / 1e3;
    state.counters["paragraphs"] = paragraphs;
    state.counters["page_px"] = g_view->pageHeight;
    state.counters["doc_MB"] = bench_helpview_doc_size / 1e6;
    g_view->clearsearch();
}

// Every paint of the help window: the view is shown, scrolled or repainted.
void BM_LayoutAndPaintLongestTopic(benchmark::State& state)
{
    Paint(state, "", false);
}
BENCHMARK(BM_LayoutAndPaintLongestTopic)->Unit(benchmark::kMillisecond);

// The first paint after the fonts were made: every piece of text is measured by the toolkit.
void BM_FirstLayoutAndPaintLongestTopic(benchmark::State& state)
{
    Paint(state, "", true);
}
BENCHMARK(BM_FirstLayoutAndPaintLongestTopic)->Unit(benchmark::kMillisecond);

// With a common word highlighted wherever it occurs.
void BM_LayoutAndPaintLongestTopicWithHits(benchmark::State& state)
{
    Paint(state, "the", false);
}
BENCHMARK(BM_LayoutAndPaintLongestTopicWithHits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(
        argc, argv,
        [] {
            g_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(500, 600));
            g_view = new wxTomelet(g_frame, bench_helpview_doc);
        },
        [] { g_frame->Destroy(); });
}
