// Scaffold of the benchmarks that need real windows (run them under xvfb-run): an application
// object, an active event loop, then setUp, the benchmarks, and tearDown.
#pragma once

#include <functional>

int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& setUp,
                     const std::function<void()>& tearDown);

// Runs pending events and idle handlers until cond() holds or `ms` have passed; whether it holds.
// Benchmarks wait for the state they measure, never for a fixed time.
bool BenchWaitFor(const std::function<bool()>& cond, int ms = 10000);
