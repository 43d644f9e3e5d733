// What the benchmarks of the designer's main window share: the window itself, without target or
// settings, and block kinds added to it by hand.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

class BXFrame;
class BlockPictureCache;
class wxString;
struct ToolInfo;

// A main window without target or settings, 1200 x 900, shown and settled. `beforeShow` may
// arrange it (sashes, ...) before it is shown.
BXFrame* NewBenchFrame(const std::function<void(BXFrame*)>& beforeShow = {});

// Closes the window (which frees the worksheet and the kinds).
void CloseBenchFrame(BXFrame* frame);

// The cache of composed pictures and measured texts of a window made by NewBenchFrame, which
// benchmarks empty to measure what a first open or a first paint costs.
BlockPictureCache& PictureCacheOf(BXFrame* frame);

// A block kind added in front of the window's tool list; each (key, mask) pair is a parameter.
using BenchParams = std::initializer_list<std::pair<const char*, const char*>>;
ToolInfo* AddBenchKind(BXFrame* frame, const char* category, const char* key, BenchParams params,
                       const unsigned char* png, unsigned png_size,
                       const unsigned char* png2 = nullptr, unsigned png2_size = 0,
                       const char* syntax = "", const char* header = "");
