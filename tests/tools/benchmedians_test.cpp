// The reader of benchmark results in bench/run: the same results give the same figures whatever
// the layout of the JSON text that the benchmark library writes.
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stream.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The lines that bench/medians.awk prints for the JSON text, sorted.
std::vector<std::string> Medians(const std::string& json)
{
    const wxString path = wxFileName::CreateTempFileName("medians");
    wxFFile(path, "wb").Write(json.data(), json.size());
    const wxString script = wxString(TESSEL_SOURCE_DIR) + "/bench/medians.awk";
    const wchar_t* argv[] = {L"awk",          L"-v",         L"prog=bench_x", L"-f",
                             script.wc_str(), path.wc_str(), nullptr};
    wxProcess process;
    process.Redirect();
    const long status = wxExecute(argv, wxEXEC_SYNC, &process);
    std::string out;
    if (wxInputStream* in = process.GetInputStream()) {
        char buffer[4096];
        while (!in->Eof()) {
            in->Read(buffer, sizeof buffer);
            out.append(buffer, in->LastRead());
        }
    }
    wxRemoveFile(path);
    std::vector<std::string> lines;
    if (status != 0)
        return {"awk status " + std::to_string(status)};
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

TEST(BenchMedians, ReadWhateverTheLayout)
{
    // As the library writes it: a context, then per benchmark a mean and a median (and a time in
    // microseconds, a counter that is no number).
    const std::string written = R"({
  "context": {
    "date": "2026-12-16T22:57:44+00:00",
    "num_cpus": 8,
    "load_avg": [1.14111,3.67188,9.58887]
  },
  "benchmarks": [
    {
      "name": "BM_Scan/iterations:50/real_time_mean",
      "run_type": "aggregate",
      "aggregate_name": "mean",
      "iterations": 2,
      "real_time": 2.0541957589994126e+01,
      "cpu_time": 3.1136048000000005e-01,
      "time_unit": "ms",
      "floor_ms": 1.0000000000000000e+01
    },
    {
      "name": "BM_Scan/iterations:50/real_time_median",
      "run_type": "aggregate",
      "aggregate_name": "median",
      "iterations": 2,
      "real_time": 2.5e+01,
      "cpu_time": 5.0e-01,
      "time_unit": "ms",
      "floor_ms": 1.0000000000000000e+01
    },
    {
      "name": "BM_Probe_median",
      "aggregate_name": "median",
      "real_time": 2500,
      "cpu_time": 2000,
      "time_unit": "us",
      "problems": NaN,
      "hits": -3
    }
  ]
}
)";
    const std::vector<std::string> expected = {
        "bench_x|BM_Probe|cpu_time|2",
        "bench_x|BM_Probe|hits|-3",
        "bench_x|BM_Probe|real_time|2.5",
        "bench_x|BM_Scan/iterations:50/real_time|cpu_time|0.5",
        "bench_x|BM_Scan/iterations:50/real_time|floor_ms|1.0000000000000000e+01",
        "bench_x|BM_Scan/iterations:50/real_time|iterations|2",
        "bench_x|BM_Scan/iterations:50/real_time|real_time|25",
    };
    EXPECT_EQ(expected, Medians(written));

    // The same on one line; with other indentation, tabs and line ends and the fields of each
    // benchmark, and the two parts, in another order.
    std::string oneLine;
    for (char c : written)
        if (c != '\n')
            oneLine +=
                c == ' ' && (oneLine.empty() || oneLine.back() == ' ') ? "" : std::string(1, c);
    EXPECT_EQ(expected, Medians(oneLine));
    const std::string reordered =
        "{\r\n\t\"benchmarks\" : [ {\r\n"
        "\t\t\"time_unit\":\"us\", \"cpu_time\":2000,\r\n"
        "\t\t\"real_time\":2500, \"hits\" : -3, \"problems\":NaN,\r\n"
        "\t\t\"aggregate_name\":\"median\", \"name\":\"BM_Probe_median\"\r\n"
        "\t}, {\"floor_ms\":1.0000000000000000e+01, \"time_unit\":\"ms\","
        "\"cpu_time\":5.0e-01,\"real_time\":2.5e+01,\"iterations\":2,"
        "\"aggregate_name\":\"median\",\"run_type\":\"aggregate\","
        "\"name\":\"BM_Scan/iterations:50/real_time_median\"},"
        "{\"name\": \"BM_Scan_mean\", \"aggregate_name\": \"mean\","
        "\"real_time\": 9}\r\n"
        "\t],\r\n\t\"context\": {\"name\": \"x_median\", \"aggregate_name\": "
        "\"median\", \"caches\": [{\"size\": 32768}]}\r\n}\r\n";
    EXPECT_EQ(expected, Medians(reordered));

    // A file cut off in the middle gives what it holds completely, and no error.
    EXPECT_EQ(std::vector<std::string>(expected.begin() + 3, expected.end()),
              Medians(written.substr(0, written.find("BM_Probe"))));
}
