// Scaffold of the benchmarks that need real windows (run them under xvfb-run): an application
// object, an active event loop, then setUp, the benchmarks, and tearDown.
#pragma once

#include <functional>

int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& setUp,
                     const std::function<void()>& tearDown);
