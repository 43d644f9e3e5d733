// A scan of the relay interface as the configurator runs it (discovery, probe, read exchange)
// against the simulator answering at once, next to its parts. The protocol sets the floor: every
// read of the reply is followed by a 10 ms pause, so no exchange can take less than 10 ms.
#include "RelaySim.h"
#include "device.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdio.h>

namespace
{

const char* const kModalias = "usb:v4B35p5194d0100dc02dsc00dp00ic02isc02ip01in00\n";

// The simulator behind a fake USB tree with a few other devices in it, made once.
struct Setup {
    Setup() : sim({"--links", "5,2005,0,10999", "--firmware", "321"})
    {
        const std::vector<std::string> other = {"ttyUSB0"}, ours = {"ttyACM0"};
        for (int i = 0; i < 12; ++i)
            tree.AddDevice("1-" + std::to_string(i), "usb:v0BDAp8153d3100dc00dsc00dp00", &other);
        tree.AddDevice("2-1:1.0", kModalias, &ours);
        tree.LinkPort("ttyACM0", sim.Port());
    }
    FakeUsbTree tree;
    RelaySim sim;
};

Setup& Rig()
{
    static Setup setup;
    return setup;
}

void Floor(benchmark::State& state)
{
    state.counters["floor_ms"] = K5194_READ_PAUSE_US / 1000.0;
}

void BM_Scan(benchmark::State& state)
{
    Rig();
    for (auto _ : state) {
        char port[64], serial[32];
        uint16_t links[4] = {}, firmware = 0;
        bool script = false;
        if (!device_find_port(0, port, sizeof port, serial, sizeof serial) || !device_probe(port) ||
            !device_exchange_links(port, links, &firmware, &script, false)) {
            state.SkipWithError("scan failed");
            break;
        }
        benchmark::DoNotOptimize(links);
    }
    Floor(state);
}

void BM_Discovery(benchmark::State& state)
{
    Rig();
    for (auto _ : state) {
        char port[64], serial[32];
        benchmark::DoNotOptimize(device_find_port(0, port, sizeof port, serial, sizeof serial));
    }
}

void BM_Probe(benchmark::State& state)
{
    const std::string port = Rig().tree.Dev() + "ttyACM0";
    for (auto _ : state)
        benchmark::DoNotOptimize(device_probe(port.c_str()));
}

void BM_ReadExchange(benchmark::State& state)
{
    const std::string port = Rig().tree.Dev() + "ttyACM0";
    for (auto _ : state) {
        uint16_t links[4] = {};
        if (!device_exchange_links(port.c_str(), links, nullptr, nullptr, false)) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    Floor(state);
}

} // namespace

BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_ReadExchange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_Discovery)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Probe)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
