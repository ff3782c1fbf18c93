// Compositing of the software renderer's cached pictures 1:1 onto a 32-bit frame, without
// pixman. A menu's rain is a hundred small half-transparent copies a frame; pixman would walk
// each copy's transparent corners and set up a composite for it, where the picture's runs
// (each row's visible extent and the opaque run through its middle, found once for a cached
// picture) let a row skip what shows nothing and copy what hides the frame. A copy can also
// be read in quarter turns, so that one copy serves four turns of a particle. The pixels
// written are exactly those of pixman's OVER, at any opacity. Fills are here too. Backend only;
// stateless.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::backend {

// Pixels [first, end) of a row or column that are not fully transparent; for rows also the
// run of opaque pixels through the middle of them, [opaqueFirst, opaqueEnd) (empty when the
// middle pixel is not opaque).
struct PixelRun {
	int16_t first = 0;
	int16_t end = 0;
	int16_t opaqueFirst = 0;
	int16_t opaqueEnd = 0;
};

// Pixels in a canvas, half-open.
struct PixelBox {
	int x0, y0, x1, y1;
};

// Premultiplied 0xAARRGGBB pixels, p_stride pixels from one row to the next.
struct BlitTarget {
	uint32_t *pixels;
	int stride;
	int width;
	int height;
};

// A premultiplied picture and its runs: p_height rows, then p_width columns. Without runs, a
// picture is drawn upright only, every row whole. Its rows are packed, or, with rowOffsets, it
// keeps only each row's visible pixels and kRowMargin either side (within the row): pixel x
// of row j is pixels[rowOffsets[j] + x], and it is drawn upright only.
struct BlitSource {
	const uint32_t *pixels;
	int width;
	int height;
	const PixelRun *runs;
	const int32_t *rowOffsets = nullptr;
};
// What a picture kept as its rows' visible pixels holds beyond them: what a blend reads past
// a row's ends as it rounds spans to whole vectors.
constexpr int kRowMargin = 8;

// The runs of a picture of at most 32767 pixels a side: p_height for its rows, then p_width
// for its columns, which are found only when p_columns (a picture read in quarter turns) and
// are empty otherwise. Null when memory runs out; the caller frees them with std::free.
PixelRun *findRuns(const uint32_t *p_pixels, int p_width, int p_height, bool p_columns);
// The same for a picture known to be opaque everywhere, without reading it.
PixelRun *opaqueRuns(int p_width, int p_height);
// The same into memory of the caller's, runsBytes(p_width, p_height) long (a side of at most
// 32767 pixels).
size_t runsBytes(int p_width, int p_height);
void fillRuns(PixelRun *r_runs, const uint32_t *p_pixels, int p_width, int p_height, bool p_columns);
void fillOpaqueRuns(PixelRun *r_runs, int p_width, int p_height);

// Straight-alpha pixels to premultiplied, in place: each colour times its alpha / 255,
// rounded to nearest.
void premultiply(uint32_t *r_pixels, int p_width, int p_height, int p_stride);

// Fills p_box (within the frame) with one premultiplied pixel, OVER what is there when it is
// translucent: eight pixels at a time where the processor has AVX2. pixman fills 32-bit
// pixels one by one, and a gradient's rows across a wide frame, a margin beside the stage or
// a fade's black over the whole frame are fills.
void fillBox(const BlitTarget &p_into, PixelBox p_box, uint32_t p_pixel);

// Fills p_box (within the frame) with p_pixel under a coverage mask (the coverage of pixel
// (box.x0, box.y0), rows p_coverageStride bytes apart), as pixman's OVER through an a8 mask.
void fillCovered(const BlitTarget &p_into, PixelBox p_box, uint32_t p_pixel, const uint8_t *p_coverage, ptrdiff_t p_coverageStride);

// p_count pixels of p_from at p_opacity OVER as many of p_to.
void blendRow(uint32_t *p_to, const uint32_t *p_from, int p_count, uint8_t p_opacity);

// Composites p_source at p_opacity OVER p_into (pixman's OVER through a solid opacity),
// turned by p_quarterTurns quarter turns clockwise on screen (rows run down; an odd number
// needs the columns' runs), with the turned picture's top-left pixel at (p_x, p_y); only
// pixels inside p_clip and the frame are written.
void blendOver(const BlitTarget &p_into, const BlitSource &p_source, int p_x, int p_y, int p_quarterTurns, PixelBox p_clip,
		uint8_t p_opacity = 255);

} // namespace engine::backend
