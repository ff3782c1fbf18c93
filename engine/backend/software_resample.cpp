#include "software_resample.h"

#include "pixel_arithmetic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine::backend {
namespace {

using namespace pixels;

// The largest picture side a row of scratch holds (TextureCache's limit).
constexpr int kMaxSide = 8192;
// Pixels resampled before they are composited.
constexpr int kChunk = 128;
// Weights of the two taps along an axis: seven bits, as pixman filters.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

// A row of the source filtered down its two rows: four 16-bit channels a column, each the sum
// of the two rows' channels by their weights (at most 255 × 128, so a signed 16-bit lane).
thread_local uint16_t t_column[4 * (kMaxSide + 2)];

// Where the centre of frame pixel (p_x, p_y) lies along one of the picture's axes, 16.16, as
// pixman transforms a point (the sum rounded to nearest), less half a pixel: bilinear
// filtering reads the two pixels whose centres lie either side of it.
int64_t tapAt(const int32_t p_row[3], int p_x, int p_y) {
	const int64_t sum = int64_t(p_row[0]) * (int64_t(p_x) * 65536 + 32768) + int64_t(p_row[1]) * (int64_t(p_y) * 65536 + 32768) +
			int64_t(p_row[2]) * 65536;
	return ((sum + 0x8000) >> 16) - 0x8000;
}

int whole(int64_t p_fixed) { return int(p_fixed >> 16); }
int weight(int64_t p_fixed) { return int(p_fixed >> (16 - kWeightBits)) & (kWeightOne - 1); }

// One channel of the four pixels around a point; the sum of weights is 2^14.
uint32_t interpolated(uint32_t p_topLeft, uint32_t p_topRight, uint32_t p_bottomLeft, uint32_t p_bottomRight, int p_wx, int p_wy) {
	uint32_t out = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		auto at = [shift](uint32_t p_pixel) { return (p_pixel >> shift) & 0xFF; };
		const uint32_t left = at(p_topLeft) * uint32_t(kWeightOne - p_wy) + at(p_bottomLeft) * uint32_t(p_wy);
		const uint32_t right = at(p_topRight) * uint32_t(kWeightOne - p_wy) + at(p_bottomRight) * uint32_t(p_wy);
		out |= ((left * uint32_t(kWeightOne - p_wx) + right * uint32_t(p_wx)) >> (2 * kWeightBits)) << shift;
	}
	return out;
}

#if defined(__SSE2__)
// The pixel between two columns of sixteen-bit channels (p_pair: the left column's four, then
// the right one's), at horizontal weight p_wx: four 32-bit channels.
inline __m128i across(__m128i p_pair, int p_wx) {
	const __m128i interleaved = _mm_unpacklo_epi16(p_pair, _mm_unpackhi_epi64(p_pair, p_pair));
	const __m128i weights = _mm_set1_epi32(int(uint32_t(p_wx) << 16 | uint32_t(kWeightOne - p_wx)));
	return _mm_srai_epi32(_mm_madd_epi16(interleaved, weights), 2 * kWeightBits);
}

inline __m128i packed4(__m128i p_a, __m128i p_b, __m128i p_c, __m128i p_d) {
	return _mm_packus_epi16(_mm_packs_epi32(p_a, p_b), _mm_packs_epi32(p_c, p_d));
}
#endif

// Filters columns [p_first, p_end) of the picture (columns outside it read its edge) down
// rows p_a and p_b at weight p_wy into t_column, column p_first first.
void filterDown(const ResampleSource &p_source, int p_a, int p_b, int p_wy, int p_first, int p_end) {
	const uint32_t *top = p_source.pixels + ptrdiff_t(p_a) * p_source.stride;
	const uint32_t *bottom = p_source.pixels + ptrdiff_t(p_b) * p_source.stride;
	const int w = p_source.width;
	uint16_t *to = t_column;
	auto one = [&](int p_column, uint16_t *r_to) {
		const int x = std::clamp(p_column, 0, w - 1);
		for (int channel = 0; channel < 4; ++channel) {
			r_to[channel] = uint16_t(((top[x] >> (8 * channel)) & 0xFF) * uint32_t(kWeightOne - p_wy) +
					((bottom[x] >> (8 * channel)) & 0xFF) * uint32_t(p_wy));
		}
	};
	int column = p_first;
	for (; column < std::min(p_end, 0); ++column) {
		one(column, to + 4 * (column - p_first));
	}
#if defined(__SSE2__)
	const __m128i zero = _mm_setzero_si128();
	const __m128i topWeight = _mm_set1_epi16(short(kWeightOne - p_wy)), bottomWeight = _mm_set1_epi16(short(p_wy));
	for (; column + 4 <= std::min(p_end, w); column += 4) {
		const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + column));
		const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + column));
		const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), topWeight),
				_mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), bottomWeight));
		const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), topWeight),
				_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), bottomWeight));
		auto *out = reinterpret_cast<__m128i *>(to + 4 * (column - p_first));
		_mm_storeu_si128(out, low);
		_mm_storeu_si128(out + 1, high);
	}
#endif
	for (; column < p_end; ++column) {
		one(column, to + 4 * (column - p_first));
	}
}

// p_count pixels of a row of an upright picture into r_out: the row's first tap at p_x
// (16.16), p_step further for each pixel; the rows are filtered down already, from column
// p_first on. Columns are held to [-1, width - 1], which the filtered row covers.
void across(const ResampleSource &p_source, int64_t p_x, int32_t p_step, int p_first, int p_count, uint32_t *r_out) {
	const int last = p_source.width - 1;
	auto column = [&](int64_t p_at) { return t_column + 4 * (std::clamp(whole(p_at), -1, last) - p_first); };
	int i = 0;
#if defined(__SSE2__)
	for (; i + 4 <= p_count; i += 4) {
		__m128i sums[4];
		for (int k = 0; k < 4; ++k) {
			const int64_t at = p_x + int64_t(i + k) * p_step;
			sums[k] = across(_mm_loadu_si128(reinterpret_cast<const __m128i *>(column(at))), weight(at));
		}
		_mm_storeu_si128(reinterpret_cast<__m128i *>(r_out + i), packed4(sums[0], sums[1], sums[2], sums[3]));
	}
#endif
	for (; i < p_count; ++i) {
		const int64_t at = p_x + int64_t(i) * p_step;
		const uint16_t *pair = column(at);
		const uint32_t wx = uint32_t(weight(at));
		uint32_t out = 0;
		for (int channel = 0; channel < 4; ++channel) {
			out |= ((pair[channel] * (kWeightOne - wx) + pair[4 + channel] * wx) >> (2 * kWeightBits)) << (8 * channel);
		}
		r_out[i] = out;
	}
}

// p_count pixels along any direction: the first one's taps at (p_x, p_y), p_dx and p_dy
// further for each pixel.
void along(const ResampleSource &p_source, int64_t p_x, int64_t p_y, int32_t p_dx, int32_t p_dy, int p_count, uint32_t *r_out) {
	const int w = p_source.width, h = p_source.height;
	for (int i = 0; i < p_count; ++i) {
		const int64_t x = p_x + int64_t(i) * p_dx, y = p_y + int64_t(i) * p_dy;
		const int column = whole(x), row = whole(y);
		const int x0 = std::clamp(column, 0, w - 1), x1 = std::clamp(column + 1, 0, w - 1);
		const uint32_t *top = p_source.pixels + ptrdiff_t(std::clamp(row, 0, h - 1)) * p_source.stride;
		const uint32_t *bottom = p_source.pixels + ptrdiff_t(std::clamp(row + 1, 0, h - 1)) * p_source.stride;
		r_out[i] = interpolated(top[x0], top[x1], bottom[x0], bottom[x1], weight(x), weight(y));
	}
}

// Composites p_count resampled pixels onto p_to as p_blend says; p_coverage is this span's.
void compose(uint32_t *p_to, const uint32_t *p_from, int p_count, const ResampleBlend &p_blend, const uint8_t *p_coverage) {
	if (p_blend.replace) {
		std::memcpy(p_to, p_from, size_t(p_count) * sizeof(uint32_t));
		return;
	}
	if (!p_coverage) {
		blendRow(p_to, p_from, p_count, p_blend.opacity);
		return;
	}
	int i = 0;
#if defined(__SSE2__)
	for (; i + 4 <= p_count; i += 4) {
		const __m128i source = covered4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_from + i)), p_coverage + i);
		if (allClear4(source)) {
			continue;
		}
		auto *to = reinterpret_cast<__m128i *>(p_to + i);
		_mm_storeu_si128(to, allOpaque4(source) ? source : over4(source, _mm_loadu_si128(to)));
	}
#endif
	for (; i < p_count; ++i) {
		const uint32_t source = scaled(p_from[i], p_coverage[i]);
		if (source >> 24 == 0xFF) {
			p_to[i] = source;
		} else if (source != 0) {
			p_to[i] = over(source, p_to[i]);
		}
	}
}

} // namespace

void resample(const BlitTarget &p_into, const ResampleSource &p_source, PixelBox p_box, const ResampleBlend &p_blend) {
	if (!p_source.pixels || p_source.width <= 0 || p_source.height <= 0 || p_box.x0 >= p_box.x1 || p_box.y0 >= p_box.y1) {
		return;
	}
	const int32_t(&m)[2][3] = p_source.matrix;
	// Upright and not thinned out more than twofold: each row's two source rows are filtered
	// down once, over the columns the row reads; else pixel by pixel.
	const bool upright = m[0][1] == 0 && m[1][0] == 0 && p_source.width <= kMaxSide && std::abs(int64_t(m[0][0])) <= (int64_t(2) << 16);
	uint32_t chunk[kChunk];
	for (int y = p_box.y0; y < p_box.y1; ++y) {
		uint32_t *row = p_into.pixels + ptrdiff_t(y) * p_into.stride;
		const uint8_t *coverage = p_blend.coverage ? p_blend.coverage + ptrdiff_t(y - p_box.y0) * p_blend.coverageStride : nullptr;
		const int64_t rowX = tapAt(m[0], p_box.x0, y), rowY = tapAt(m[1], p_box.x0, y);
		int first = 0;
		if (upright) {
			const int64_t lastX = rowX + int64_t(p_box.x1 - 1 - p_box.x0) * m[0][0];
			const int last = p_source.width - 1;
			first = std::clamp(whole(std::min(rowX, lastX)), -1, last);
			const int end = std::clamp(whole(std::max(rowX, lastX)), -1, last) + 2;
			const int sourceRow = whole(rowY);
			filterDown(p_source, std::clamp(sourceRow, 0, p_source.height - 1), std::clamp(sourceRow + 1, 0, p_source.height - 1),
					weight(rowY), first, end);
		}
		for (int x = p_box.x0; x < p_box.x1; x += kChunk) {
			const int count = std::min(kChunk, p_box.x1 - x);
			const int64_t offset = x - p_box.x0;
			if (upright) {
				across(p_source, rowX + offset * m[0][0], m[0][0], first, count, chunk);
			} else {
				along(p_source, rowX + offset * m[0][0], rowY + offset * m[1][0], m[0][0], m[1][0], count, chunk);
			}
			compose(row + x, chunk, count, p_blend, coverage ? coverage + offset : nullptr);
		}
	}
}

} // namespace engine::backend
