// Bilinear resampling of a premultiplied picture onto a 32-bit frame, for the software
// renderer's stretched, turned and growing pictures and for the copies it makes of them.
// What it writes is, to the bit, what pixman writes for a picture with bilinear filtering
// and its edges padded outwards, under the same fixed-point transform, composited SRC or OVER
// through an opacity or a coverage mask: so the renderer's pictures look as they did when
// pixman drew them, at a fraction of the cost (pixman's general path fetches and combines a
// scanline at a time). A row of a scaled picture is filtered down its two source rows once
// and then across for every pixel; a turned one is read pixel by pixel. Every pixel depends
// only on its own place, so a box may be drawn in pieces (bands) with the same result.
// Backend only; stateless apart from a row of scratch a thread.
#pragma once

#include "software_blit.h"

#include <cstddef>
#include <cstdint>

namespace engine::backend {

// A premultiplied picture and where the frame's pixels fall in it: the centre of frame pixel
// (x, y) lies at matrix · (x + ½, y + ½, 1) in the picture's pixels, as 16.16 fixed point
// (pixman's transform, its projective row being 0 0 1). Rows are p_stride pixels apart.
// Text in one colour may be read from its coverage instead (rows stride bytes apart), each
// byte standing for shades[byte]: the pixels are those of the picture of its shades, without
// that picture. Coverage is resampled upright only, not thinned out more than twofold.
struct ResampleSource {
	const uint32_t *pixels;
	int width;
	int height;
	int stride;
	int32_t matrix[2][3];
	const uint8_t *coverage = nullptr;
	const uint32_t *shades = nullptr;
};

// How the resampled pixels meet the frame: in place of it (a draw that is opaque all over)
// or OVER it, at p_opacity, and each under its own byte of coverage when p_coverage is given
// (the coverage of pixel (box.x0, box.y0), rows p_coverageStride bytes apart).
struct ResampleBlend {
	bool replace = false;
	uint8_t opacity = 255;
	const uint8_t *coverage = nullptr;
	ptrdiff_t coverageStride = 0;
};

// Draws p_source into p_box of p_into (p_box must lie within the frame).
void resample(const BlitTarget &p_into, const ResampleSource &p_source, PixelBox p_box, const ResampleBlend &p_blend);

} // namespace engine::backend
