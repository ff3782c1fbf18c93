/*
 * Blends premultiplied 32-bit pictures, flat colours and coverage masks into a pixel buffer at
 * whole-pixel positions, with pictures optionally turned by quarter turns. Runs worked out
 * beforehand record where each row and column shows anything and where a row is opaque, so that
 * blendOver can pass over clear margins and copy opaque middles. What remains goes through
 * blendSpan, which takes eight pixels at a time where wide pixels are enabled, then four with
 * SSE2, then one. Straight-alpha pixels have to go through premultiply once before they are
 * scanned or drawn.
 */
#include "software_blit.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "pixel_arithmetic.h"

namespace engine::backend {
namespace {

using namespace pixels;

// How the source moves as the destination goes right: by one pixel, back by one for a half turn,
// or by a fixed step for quarter turns. As a template argument it is settled at compile time,
// leaving no test per pixel.
enum class Read { Forward, Backward, Strided };

// The source pixel of destination pixel p_index.
template <Read kRead>
uint32_t sourceAt(const uint32_t *p_from, ptrdiff_t p_stride, int p_index) {
	if constexpr (kRead == Read::Forward) {
		return p_from[p_index];
	} else if constexpr (kRead == Read::Backward) {
		return p_from[-p_index];
	} else {
		return p_from[p_index * p_stride];
	}
}

// One destination pixel: the source at p_opacity (255 draws it as it is) over it.
inline void blendPixel(uint32_t p_source, uint32_t &r_to, uint32_t p_opacity) {
	// Opacity is applied before the alpha test, so a faded opaque pixel is blended instead of
	// stored. The skip asks for the whole pixel to be zero, not just its alpha.
	if (p_opacity != 255 && p_source != 0) {
		p_source = scaled(p_source, p_opacity);
	}
	if (p_source >> 24 == 0xFF) {
		r_to = p_source;
	} else if (p_source != 0) {
		r_to = over(p_source, r_to);
	}
}

#if defined(__SSE2__)
template <Read kRead>
inline __m128i sources4(const uint32_t *p_from, ptrdiff_t p_stride, int p_index) {
	if constexpr (kRead == Read::Forward) {
		return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_from + p_index));
	} else if constexpr (kRead == Read::Backward) {
		// Destination pixels 0 to 3 want p_from[0], [-1], [-2] and [-3]. The load starts at the
		// lowest address, p_from - 3, and the shuffle reverses the four.
		const __m128i reversed = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_from - p_index - 3));
		return _mm_shuffle_epi32(reversed, _MM_SHUFFLE(0, 1, 2, 3));
	} else {
		const uint32_t *at = p_from + p_index * p_stride;
		return _mm_setr_epi32(int(at[0]), int(at[p_stride]), int(at[2 * p_stride]), int(at[3 * p_stride]));
	}
}

// Four source pixels onto p_to; what shows nothing is skipped, what is opaque copied.
inline void blend4(__m128i p_source, uint32_t *p_to) {
	if (allClear4(p_source)) {
		return;
	}
	auto *to = reinterpret_cast<__m128i *>(p_to);
	if (allOpaque4(p_source)) {
		_mm_storeu_si128(to, p_source);
	} else {
		_mm_storeu_si128(to, over4(p_source, _mm_loadu_si128(to)));
	}
}
#endif

// Blends destination pixels [p_index, p_count) from p_to on, pixel i's source being
// sourceAt(i) at p_opacity: four at a time, and the last few one by one.
template <Read kRead>
inline void blendRest(const uint32_t *p_from, ptrdiff_t p_stride, uint32_t *p_to, int p_index, int p_count, uint32_t p_opacity) {
	// Starts at 0, or where the eight-wide loop stopped. In that case at most seven pixels are
	// left: one step of four and up to three single ones.
	int i = p_index;
#if defined(__SSE2__)
	if (p_opacity == 255) {
		for (; i + 4 <= p_count; i += 4) {
			blend4(sources4<kRead>(p_from, p_stride, i), p_to + i);
		}
	} else {
		const __m128i opacity = _mm_set1_epi16(short(p_opacity));
		for (; i + 4 <= p_count; i += 4) {
			blend4(scaled4(sources4<kRead>(p_from, p_stride, i), opacity), p_to + i);
		}
	}
#endif
	for (; i < p_count; ++i) {
		blendPixel(sourceAt<kRead>(p_from, p_stride, i), p_to[i], p_opacity);
	}
}

#if defined(ZEST_WIDE_PIXELS)
template <Read kRead>
ZEST_AVX2 inline __m256i sources8(const uint32_t *p_from, ptrdiff_t p_stride, int p_index) {
	if constexpr (kRead == Read::Forward) {
		return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p_from + p_index));
	} else if constexpr (kRead == Read::Backward) {
		const __m256i reversed = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p_from - p_index - 7));
		// A permute across the whole register is needed, since _mm256_shuffle_epi32 reorders
		// within each 128-bit half and could not reverse all eight.
		return _mm256_permutevar8x32_epi32(reversed, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
	} else {
		const uint32_t *at = p_from + p_index * p_stride;
		return _mm256_setr_epi32(int(at[0]), int(at[p_stride]), int(at[2 * p_stride]), int(at[3 * p_stride]), int(at[4 * p_stride]),
				int(at[5 * p_stride]), int(at[6 * p_stride]), int(at[7 * p_stride]));
	}
}

// Eight source pixels onto p_to; what shows nothing is skipped, what is opaque copied.
ZEST_AVX2 inline void blend8(__m256i p_source, uint32_t *p_to) {
	if (allClear8(p_source)) {
		return;
	}
	auto *to = reinterpret_cast<__m256i *>(p_to);
	if (allOpaque8(p_source)) {
		_mm256_storeu_si256(to, p_source);
	} else {
		_mm256_storeu_si256(to, over8(p_source, _mm256_loadu_si256(to)));
	}
}

// Reached through blendSpan once kWidePixels has been tested. It handles whole groups of eight and
// leaves the remainder to blendRest.
template <Read kRead>
ZEST_AVX2 void blendRowWide(const uint32_t *p_from, ptrdiff_t p_stride, uint32_t *p_to, int p_count, uint32_t p_opacity) {
	int i = 0;
	if (p_opacity == 255) {
		for (; i + 8 <= p_count; i += 8) {
			blend8(sources8<kRead>(p_from, p_stride, i), p_to + i);
		}
	} else {
		const __m256i opacity = _mm256_set1_epi16(short(p_opacity));
		for (; i + 8 <= p_count; i += 8) {
			blend8(scaled8(sources8<kRead>(p_from, p_stride, i), opacity), p_to + i);
		}
	}
	blendRest<kRead>(p_from, p_stride, p_to, i, p_count, p_opacity);
}

ZEST_AVX2 void fillRowWide(uint32_t *p_to, int p_count, uint32_t p_pixel) {
	const __m256i pixels = _mm256_set1_epi32(int(p_pixel));
	int i = 0;
	for (; i + 8 <= p_count; i += 8) {
		_mm256_storeu_si256(reinterpret_cast<__m256i *>(p_to + i), pixels);
	}
	std::fill(p_to + i, p_to + p_count, p_pixel);
}

// Returns how many pixels it blended, a multiple of eight, so that the caller can carry on from
// there.
ZEST_AVX2 int blendFillWide(uint32_t *p_to, int p_count, uint32_t p_pixel) {
	const __m256i pixel = _mm256_set1_epi32(int(p_pixel));
	int i = 0;
	for (; i + 8 <= p_count; i += 8) {
		auto *to = reinterpret_cast<__m256i *>(p_to + i);
		_mm256_storeu_si256(to, over8(pixel, _mm256_loadu_si256(to)));
	}
	return i;
}
#endif

// Overwrites without blending, so fillBox sends only opaque pixels here. p_count must not be
// negative.
void fillRow(uint32_t *p_to, int p_count, uint32_t p_pixel) {
#if defined(ZEST_WIDE_PIXELS)
	if (kWidePixels) {
		fillRowWide(p_to, p_count, p_pixel);
		return;
	}
#endif
	int i = 0;
#if defined(__SSE2__)
	const __m128i pixels = _mm_set1_epi32(int(p_pixel));
	for (; i + 4 <= p_count; i += 4) {
		_mm_storeu_si128(reinterpret_cast<__m128i *>(p_to + i), pixels);
	}
#endif
	std::fill(p_to + i, p_to + p_count, p_pixel);
}

// A translucent pixel over p_count pixels.
void blendFillRow(uint32_t *p_to, int p_count, uint32_t p_pixel) {
	// The loops share i, each going on where the last one stopped: with wide pixels, 23 pixels are
	// done as 16, then 4, then 3. Starting one again from zero would blend the colour twice.
	int i = 0;
#if defined(ZEST_WIDE_PIXELS)
	if (kWidePixels) {
		i = blendFillWide(p_to, p_count, p_pixel);
	}
#endif
#if defined(__SSE2__)
	const __m128i pixel = _mm_set1_epi32(int(p_pixel));
	for (; i + 4 <= p_count; i += 4) {
		auto *to = reinterpret_cast<__m128i *>(p_to + i);
		_mm_storeu_si128(to, over4(pixel, _mm_loadu_si128(to)));
	}
#endif
	for (; i < p_count; ++i) {
		p_to[i] = over(p_pixel, p_to[i]);
	}
}

// Blends p_count destination pixels from p_to on; pixel i's source is sourceAt(i) at p_opacity.
template <Read kRead>
void blendSpan(const uint32_t *p_from, ptrdiff_t p_stride, uint32_t *p_to, int p_count, uint32_t p_opacity) {
#if defined(ZEST_WIDE_PIXELS)
	if (kWidePixels) {
		blendRowWide<kRead>(p_from, p_stride, p_to, p_count, p_opacity);
		return;
	}
#endif
	blendRest<kRead>(p_from, p_stride, p_to, 0, p_count, p_opacity);
}

// Row j of a picture turned by p_turns quarter turns: turned pixel i is from[i * stride]
// (from[-i] when stride is -1), and [first, end) holds its visible pixels. Turned pixel
// (i, j) is source (i, j), (j, h-1-i), (w-1-i, h-1-j) or (w-1-j, i).
struct TurnedRow {
	const uint32_t *from;
	ptrdiff_t stride;
	int first;
	int end;
};

TurnedRow turnedRow(const BlitSource &p_source, int p_turns, int p_j) {
	const int w = p_source.width, h = p_source.height;
	// Runs are stored as h rows followed by w columns. A quarter turn makes source columns into
	// rows, hence the column runs. Only the upright case copes with missing runs; blendOver turns
	// away the others.
	const PixelRun *rows = p_source.runs, *columns = p_source.runs + h;
	switch (p_turns) {
		case 0:
			// Row offsets let rows lie anywhere in the pixel block. They are honoured here alone,
			// because a turned read steps through the block by a fixed width.
			return {p_source.pixels + (p_source.rowOffsets ? ptrdiff_t(p_source.rowOffsets[p_j]) : ptrdiff_t(p_j) * w), 1,
					rows ? rows[p_j].first : 0, rows ? rows[p_j].end : w};
		case 1:
			// With w = 3, h = 2 and p_j = 0, from is pixel 3 and the stride -3, so i = 0 reads (0,
			// 1) and i = 1 reads (0, 0). Reading upwards flips the run as well: a column showing
			// just y = 0, [0, 1), becomes [1, 2).
			return {p_source.pixels + ptrdiff_t(h - 1) * w + p_j, -ptrdiff_t(w), h - columns[p_j].end, h - columns[p_j].first};
		case 2:
			return {p_source.pixels + ptrdiff_t(h - 1 - p_j) * w + (w - 1), -1, w - rows[h - 1 - p_j].end, w - rows[h - 1 - p_j].first};
		default:
			// This turn reads its column downwards, so the column's run is used unflipped.
			return {p_source.pixels + (w - 1 - p_j), ptrdiff_t(w), columns[w - 1 - p_j].first, columns[w - 1 - p_j].end};
	}
}

PixelRun *newRuns(int p_width, int p_height) {
	// Runs keep their positions in int16_t, hence the limit of 32767. Null also stands for an
	// empty picture or a failed allocation; otherwise the memory comes from malloc, and the caller
	// must release it with free.
	if (p_width <= 0 || p_height <= 0 || p_width > 32767 || p_height > 32767) {
		return nullptr;
	}
	return static_cast<PixelRun *>(std::malloc(runsBytes(p_width, p_height)));
}

} // namespace

size_t runsBytes(int p_width, int p_height) { return (size_t(p_width) + size_t(p_height)) * sizeof(PixelRun); }

PixelRun *opaqueRuns(int p_width, int p_height) {
	PixelRun *runs = newRuns(p_width, p_height);
	if (runs) {
		fillOpaqueRuns(runs, p_width, p_height);
	}
	return runs;
}

// On null a picture can still be drawn upright, each row blended from end to end, but blendOver
// draws nothing for it when turned.
PixelRun *findRuns(const uint32_t *p_pixels, int p_width, int p_height, bool p_columns) {
	PixelRun *runs = newRuns(p_width, p_height);
	if (runs) {
		fillRuns(runs, p_pixels, p_width, p_height, p_columns);
	}
	return runs;
}

void fillOpaqueRuns(PixelRun *r_runs, int p_width, int p_height) {
	std::fill(r_runs, r_runs + p_height, PixelRun{0, int16_t(p_width), 0, int16_t(p_width)});
	// Columns get no opaque run, since blendOver copies opaque pixels only when the picture is
	// upright.
	std::fill(r_runs + p_height, r_runs + p_height + p_width, PixelRun{0, int16_t(p_height), 0, 0});
}

// Expects rows packed without padding, sides that fit int16_t, and room for runsBytes(p_width,
// p_height) in r_runs. Without p_columns the column runs stay empty, and a picture turned by one
// or three quarters then shows nothing.
void fillRuns(PixelRun *r_runs, const uint32_t *p_pixels, int p_width, int p_height, bool p_columns) {
	PixelRun *runs = r_runs;
	std::fill(runs, runs + p_height + p_width, PixelRun{});
	// Eight pixels at a time where they can be: a picture as large as the frame is scanned
	// in a fraction of the time it took to make.
	auto opaque = [](uint32_t p_pixel) { return p_pixel >> 24 == 0xFF; };
	auto eightClear = [](const uint32_t *p_at) {
#if defined(__SSE2__)
		const __m128i any = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_at)),
				_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_at + 4)));
		return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
		return (p_at[0] | p_at[1] | p_at[2] | p_at[3] | p_at[4] | p_at[5] | p_at[6] | p_at[7]) == 0;
#endif
	};
	auto eightOpaque = [](const uint32_t *p_at) {
#if defined(__SSE2__)
		// The AND keeps an alpha byte at 0xFF only if both pixels behind it have it. The compare
		// mask holds four bits a pixel, and 0x8888 picks the alpha byte's bit from each.
		const __m128i all = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_at)),
				_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_at + 4)));
		return (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
#else
		return (p_at[0] & p_at[1] & p_at[2] & p_at[3] & p_at[4] & p_at[5] & p_at[6] & p_at[7]) >> 24 == 0xFF;
#endif
	};
	PixelRun *columns = runs + p_height;
	for (int y = 0; y < p_height; ++y) {
		const uint32_t *row = p_pixels + size_t(y) * size_t(p_width);
		int first = 0, end = p_width;
		// Groups of eight get close to the edge and single pixels finish: if the first visible
		// pixel is 19, two groups reach 16 and three single steps reach 19. A wholly clear row
		// ends with first equal to end, an empty run.
		while (first + 8 <= end && eightClear(row + first)) {
			first += 8;
		}
		while (first < end && row[first] == 0) {
			++first;
		}
		while (end - 8 >= first && eightClear(row + end - 8)) {
			end -= 8;
		}
		while (end > first && row[end - 1] == 0) {
			--end;
		}
		PixelRun &run = runs[y];
		run.first = int16_t(first);
		run.end = int16_t(end);
		// The opaque run through the middle of what shows: the inside of a button, a strip,
		// a panel.
		const int middle = first + (end - first) / 2;
		// The search grows outwards from the middle, so a row whose middle pixel is not opaque
		// records no opaque run and is blended throughout. With [2, 12) visible the middle is 7,
		// and opaque pixels 4 to 9 give [4, 10).
		if (first < end && opaque(row[middle])) {
			int from = middle, to = middle + 1;
			while (from - 8 >= first && eightOpaque(row + from - 8)) {
				from -= 8;
			}
			while (from > first && opaque(row[from - 1])) {
				--from;
			}
			while (to + 8 <= end && eightOpaque(row + to)) {
				to += 8;
			}
			while (to < end && opaque(row[to])) {
				++to;
			}
			run.opaqueFirst = int16_t(from);
			run.opaqueEnd = int16_t(to);
		}
		if (!p_columns) {
			continue;
		}
		for (int x = first; x < end; ++x) {
			if (row[x] != 0) {
				// An end of 0 means the column has shown nothing yet, as any visible pixel sets it
				// to at least 1. Rows come top to bottom, so pixels at y = 2 and y = 5 give [2,
				// 6), gap included.
				if (columns[x].end == 0) {
					columns[x].first = int16_t(y);
				}
				columns[x].end = int16_t(y + 1);
			}
		}
	}
}

// p_stride counts pixels, not bytes. Running this twice over the same pixels would darken
// translucent colours a second time.
void premultiply(uint32_t *r_pixels, int p_width, int p_height, int p_stride) {
	for (int y = 0; y < p_height; ++y) {
		uint32_t *row = r_pixels + ptrdiff_t(y) * p_stride;
		int x = 0;
#if defined(__SSE2__)
		const __m128i zero = _mm_setzero_si128(), alphaBytes = _mm_set1_epi32(int(0xFF000000u));
		for (; x + 4 <= p_width; x += 4) {
			auto *at = reinterpret_cast<__m128i *>(row + x);
			const __m128i straight = _mm_loadu_si128(at);
			const __m128i low = _mm_unpacklo_epi8(straight, zero), high = _mm_unpackhi_epi8(straight, zero);
			// Each pixel is now four 16-bit lanes with alpha in the last; the shuffles copy that
			// alpha into all four so that it multiplies every channel.
			const __m128i lowAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xFF), 0xFF);
			const __m128i highAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xFF), 0xFF);
			const __m128i scaledColours = _mm_packus_epi16(multiply16(low, lowAlpha), multiply16(high, highAlpha));
			// The multiplication also hit alpha, turning 128 into about 64, so the original alpha
			// bytes are put back. The single-pixel loop does the same with its mask.
			_mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(alphaBytes, scaledColours), _mm_and_si128(alphaBytes, straight)));
		}
#endif
		for (; x < p_width; ++x) {
			const uint32_t a = row[x] >> 24;
			row[x] = (scaled(row[x], a) & 0xFFFFFFu) | (a << 24);
		}
	}
}

void fillBox(const BlitTarget &p_into, PixelBox p_box, uint32_t p_pixel) {
	const int x0 = std::max(p_box.x0, 0), x1 = std::min(p_box.x1, p_into.width);
	const bool opaque = p_pixel >> 24 == 0xFF;
	// The box may overhang the target. An empty box, one wholly outside, or an all-zero pixel ends
	// the loop before its first row.
	for (int y = std::max(p_box.y0, 0); y < std::min(p_box.y1, p_into.height) && x0 < x1 && p_pixel != 0; ++y) {
		uint32_t *row = p_into.pixels + ptrdiff_t(y) * p_into.stride + x0;
		if (opaque) {
			fillRow(row, x1 - x0, p_pixel);
		} else {
			blendFillRow(row, x1 - x0, p_pixel);
		}
	}
}

// Unlike fillBox this does no clipping: the box must lie inside the target, and the first coverage
// byte belongs to the box's top-left pixel.
void fillCovered(const BlitTarget &p_into, PixelBox p_box, uint32_t p_pixel, const uint8_t *p_coverage, ptrdiff_t p_coverageStride) {
	const bool opaque = p_pixel >> 24 == 0xFF;
#if defined(__SSE2__)
	const __m128i colour = _mm_set1_epi32(int(p_pixel));
#endif
	for (int y = p_box.y0; y < p_box.y1; ++y) {
		uint32_t *row = p_into.pixels + ptrdiff_t(y) * p_into.stride;
		// Shifted back by x0 so that one x indexes both rows: with x0 = 40, coverage[40] is the
		// row's first byte.
		const uint8_t *coverage = p_coverage + ptrdiff_t(y - p_box.y0) * p_coverageStride - p_box.x0;
		int x = p_box.x0;
		// Text's coverage is mostly bare, and whole inside its strokes: four such pixels are
		// passed or filled at once, and the rest blended four at a time.
		for (; x + 4 <= p_box.x1; x += 4) {
			uint32_t four = 0;
			// Coverage can start at any address, so the four bytes are copied out instead of being
			// read through a uint32_t pointer.
			std::memcpy(&four, coverage + x, 4);
			if (four == 0) {
				continue;
			}
			if (four == ~uint32_t(0) && opaque) {
				std::fill_n(row + x, 4, p_pixel);
				continue;
			}
#if defined(__SSE2__)
			auto *at = reinterpret_cast<__m128i *>(row + x);
			_mm_storeu_si128(at, pixels::over4(pixels::covered4(colour, coverage + x), _mm_loadu_si128(at)));
#else
			for (int i = 0; i < 4; ++i) {
				blendPixel(p_pixel, row[x + i], coverage[x + i]);
			}
#endif
		}
		for (; x < p_box.x1; ++x) {
			blendPixel(p_pixel, row[x], coverage[x]);
		}
	}
}

void blendRow(uint32_t *p_to, const uint32_t *p_from, int p_count, uint8_t p_opacity) {
	blendSpan<Read::Forward>(p_from, 0, p_to, p_count, p_opacity);
}

void blendOver(const BlitTarget &p_into, const BlitSource &p_source, int p_x, int p_y, int p_quarterTurns, PixelBox p_clip,
		uint8_t p_opacity) {
	const int w = p_source.width, h = p_source.height;
	// The mask also brings negative counts into range: -1 becomes 3, and 5 becomes 1.
	const int turns = p_quarterTurns & 3;
	const int turnedWidth = turns % 2 ? h : w, turnedHeight = turns % 2 ? w : h;
	// The turned picture's own pixels that land inside the clip and the frame.
	const int i0 = std::max({0, p_clip.x0 - p_x, -p_x});
	// A picture 30 wide at p_x = -10, with a clip and frame of 0 to 100, gets i0 = 10 and i1 = 30.
	const int i1 = std::min({turnedWidth, p_clip.x1 - p_x, p_into.width - p_x});
	const int j0 = std::max({0, p_clip.y0 - p_y, -p_y});
	const int j1 = std::min({turnedHeight, p_clip.y1 - p_y, p_into.height - p_y});
	// Turned pictures need runs and evenly spaced rows; without either, nothing is drawn.
	if (!p_source.pixels || ((!p_source.runs || p_source.rowOffsets) && turns != 0) || i0 >= i1 || j0 >= j1) {
		return;
	}
	auto rowOf = [&](int p_j) {
		TurnedRow row = turnedRow(p_source, turns, p_j);
		row.first = std::max(row.first, i0);
		row.end = std::min(row.end, i1);
		return row;
	};
	// Spans are grown to whole vectors where the clip leaves room: the pixels they take in
	// are transparent, and blending them changes nothing, where a short end costs pixel by pixel.
	auto whole = [](int p_count) { return (p_count + 7) / 8 * 8; };
	// Points at turned pixel 0 of the row, which can lie left of the frame when p_x is negative;
	// only pixels from i0 on are touched through it.
	auto into = [&](int p_j) { return p_into.pixels + ptrdiff_t(p_y + p_j) * p_into.stride + p_x; };
	for (int j = j0; j < j1; ++j) {
		const TurnedRow row = rowOf(j);
		int first = row.first, end = row.end;
		if (first >= end) {
			continue;
		}
		uint32_t *to = into(j);
		if (turns != 0) {
			// The end grows first, then the start makes up what the clip refused. With i0 = 0, i1
			// = 20 and [6, 17) visible, end stops at 20 and first drops to 4: 16 pixels, two
			// groups of eight.
			end = std::min(i1, first + whole(end - first));
			first = std::max(i0, end - whole(end - first));
			// A picture one pixel wide also has stride -1 after a single quarter turn, and the
			// backward read suits it equally.
			if (row.stride == -1) {
				blendSpan<Read::Backward>(row.from - first, 0, to + first, end - first, p_opacity);
			} else {
				blendSpan<Read::Strided>(row.from + first * row.stride, row.stride, to + first, end - first, p_opacity);
			}
			continue;
		}
		// Upright: the opaque run is a plain copy.
		const PixelRun run = p_source.runs ? p_source.runs[j] : PixelRun{};
		// Clamping fits the opaque run to the clipped span: [5, 50) within [10, 30) becomes [10,
		// 30). Without runs both ends fall on first, and the row is blended whole.
		const int opaqueFirst = std::clamp(int(run.opaqueFirst), first, end);
		const int opaqueEnd = std::clamp(int(run.opaqueEnd), opaqueFirst, end);
		// A faded picture has no opaque run.
		if (opaqueFirst == opaqueEnd || p_opacity != 255) {
			end = std::min(i1, first + whole(end - first));
			first = std::max(i0, end - whole(end - first));
			blendSpan<Read::Forward>(row.from + first, 0, to + first, end - first, p_opacity);
			continue;
		}
		// Both ends grow away from the opaque run, so each blended part still meets the copied one
		// exactly. With first = 3, opaqueFirst = 10 and i0 = 0, seven pixels become eight and
		// first moves to 2.
		first = std::max(i0, opaqueFirst - whole(opaqueFirst - first));
		end = std::min(i1, opaqueEnd + whole(end - opaqueEnd));
		blendSpan<Read::Forward>(row.from + first, 0, to + first, opaqueFirst - first, 255);
		std::memcpy(to + opaqueFirst, row.from + opaqueFirst, size_t(opaqueEnd - opaqueFirst) * sizeof(uint32_t));
		blendSpan<Read::Forward>(row.from + opaqueEnd, 0, to + opaqueEnd, end - opaqueEnd, 255);
	}
}

} // namespace engine::backend
