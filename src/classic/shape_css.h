// shapes.css: the windows' shapes from region.txt as clip paths along pixel edges, which browsers
// draw without smoothing, so that a page's windows are cut exactly as their pictures are.
#pragma once

#include <string>

#include "classic/region_file.h"
#include "classic/window_shape.h"

namespace skinslice::classic {

// The visible pixels as SVG path data of rectangles on pixel edges: rows with the same runs of
// visible pixels make one band, each run of a band one rectangle "Mx0,y0 Hx1 Vy1 Hx0 Z", every one
// walked clockwise and none overlapping another, so that any fill rule draws exactly the pixels.
// "M0,0 Z" (nothing) when no pixel is visible.
std::string PixelPath(const WindowShape& shape);

// A clip-path rule for each window class of classic.css whose section cuts it
// (.skin_window_main, _main_shaded, _equalizer, _equalizer_shaded), inside @scope as classic.css's
// rules are; "" when none does.
std::string ShapeCss(const Regions& regions);

}  // namespace skinslice::classic
