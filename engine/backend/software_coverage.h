// Antialiased coverage of a convex quadrilateral, for the software renderer's turned and
// mirrored draws: each pixel's share of its area that lies inside, measured exactly across
// and on kCoverageRows rows within the pixel. A pixel's value depends only on its own place
// and a row is written whole, so a box may be rasterised in pieces (bands) with the same
// result. Backend only; stateless apart from a row of scratch a thread.
#pragma once

#include "engine/math.h"
#include "software_blit.h"

#include <cstddef>
#include <cstdint>

namespace engine::backend {

inline constexpr int kCoverageRows = 16;

// Writes every byte of p_box (frame pixels, y down): 255 inside p_corners (in order around the
// quad, frame pixels, y down), 0 outside, a share at its edges. p_coverage is p_box's first
// byte, rows p_stride bytes apart.
void rasterizeConvexQuad(const Vec2 p_corners[4], PixelBox p_box, uint8_t *p_coverage, ptrdiff_t p_stride);

} // namespace engine::backend
