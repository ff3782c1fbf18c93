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
int weight(int32_t p_fixed) { return int(p_fixed >> (16 - kWeightBits)) & (kWeightOne - 1); }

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
// Two rows of coverage in their shades, where the picture's rows would be, and which rows of
// which coverage they hold (columns [from, to)): a row of the frame mostly reads a source row
// that the row above read, which it then shades again for nothing. Held within one resample
// call only, as a text's picture may be drawn again in place between frames.
thread_local uint32_t t_shaded[2][kMaxSide];
struct ShadedRow {
	int row = -1;
	int from = 0;
	int to = 0;
};
thread_local ShadedRow t_shadedRows[2];

// Row p_row of p_source's coverage in its shades over columns [p_from, p_to), held in a slot
// other than p_keep's.
const uint32_t *shadedRow(const ResampleSource &p_source, int p_row, int p_from, int p_to, int p_keep, int &r_slot) {
	for (int slot = 0; slot < 2; ++slot) {
		const ShadedRow &held = t_shadedRows[slot];
		if (held.row == p_row && held.from <= p_from && held.to >= p_to) {
			r_slot = slot;
			return t_shaded[slot];
		}
	}
	r_slot = p_keep == 0 ? 1 : 0;
	const uint8_t *coverage = p_source.coverage + ptrdiff_t(p_row) * p_source.stride;
	uint32_t *into = t_shaded[r_slot];
	for (int x = p_from; x < p_to; ++x) {
		into[x] = p_source.shades[coverage[x]];
	}
	t_shadedRows[r_slot] = {p_row, p_from, p_to};
	return into;
}

void filterDown(const ResampleSource &p_source, int p_a, int p_b, int p_wy, int p_first, int p_end) {
	const uint32_t *top = p_source.pixels + ptrdiff_t(p_a) * p_source.stride;
	const uint32_t *bottom = p_source.pixels + ptrdiff_t(p_b) * p_source.stride;
	const int w = p_source.width;
	if (p_source.coverage) {
		// The columns that are read; the slot of the row below is kept for the next frame row.
		const int from = std::clamp(p_first, 0, w - 1), to = std::clamp(p_end, 1, w);
		int bottomSlot = -1, topSlot = -1;
		const bool bottomHeld = (t_shadedRows[0].row == p_b || t_shadedRows[1].row == p_b);
		if (bottomHeld) {
			bottom = shadedRow(p_source, p_b, from, to, -1, bottomSlot);
			top = shadedRow(p_source, p_a, from, to, bottomSlot, topSlot);
		} else {
			top = shadedRow(p_source, p_a, from, to, -1, topSlot);
			bottom = shadedRow(p_source, p_b, from, to, topSlot, bottomSlot);
		}
	}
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

// The pixel between two filtered columns (four 16-bit channels each) at horizontal weight p_wx.
inline uint32_t acrossOne(const uint16_t *p_pair, uint32_t p_wx) {
	uint32_t out = 0;
	for (int channel = 0; channel < 4; ++channel) {
		out |= ((p_pair[channel] * (kWeightOne - p_wx) + p_pair[4 + channel] * p_wx) >> (2 * kWeightBits)) << (8 * channel);
	}
	return out;
}

#if defined(ZEST_WIDE_PIXELS)
// Two pixels between their filtered columns (p_low's in the low lane, p_high's in the high
// one), weighted across by the lanes p_lanes picks of p_weights: four 32-bit channels each.
ZEST_AVX2 inline __m256i pairAcross(const uint16_t *p_low, const uint16_t *p_high, __m256i p_weights, __m256i p_lanes) {
	const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_low))),
			_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_high)), 1);
	const __m256i interleaved = _mm256_unpacklo_epi16(pairs, _mm256_unpackhi_epi64(pairs, pairs));
	return _mm256_srai_epi32(_mm256_madd_epi16(interleaved, _mm256_permutevar8x32_epi32(p_weights, p_lanes)), 2 * kWeightBits);
}

// Eight pixels of an upright row from their first tap p_x (16.16) on, p_step apart.
ZEST_AVX2 inline __m256i across8(int32_t p_x, int32_t p_step, int p_first, int p_last) {
	const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(p_x), _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
			_mm256_set1_epi32(p_step)));
	const __m256i column = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(x, 16), _mm256_set1_epi32(-1)), _mm256_set1_epi32(p_last));
	alignas(32) int32_t at[8];
	_mm256_store_si256(reinterpret_cast<__m256i *>(at), _mm256_slli_epi32(_mm256_sub_epi32(column, _mm256_set1_epi32(p_first)), 2));
	const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(x, 16 - kWeightBits), _mm256_set1_epi32(kWeightOne - 1));
	const __m256i weights = _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(_mm256_set1_epi32(kWeightOne), wx));
	const __m256i sum0 = pairAcross(t_column + at[0], t_column + at[1], weights, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
	const __m256i sum1 = pairAcross(t_column + at[2], t_column + at[3], weights, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
	const __m256i sum2 = pairAcross(t_column + at[4], t_column + at[5], weights, _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5));
	const __m256i sum3 = pairAcross(t_column + at[6], t_column + at[7], weights, _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7));
	// Lanes hold pixels 0 2 4 6 and 1 3 5 7 once packed.
	const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(sum0, sum1), _mm256_packs_epi32(sum2, sum3));
	return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

ZEST_AVX2 int acrossWide(int32_t p_x, int32_t p_step, int p_first, int p_last, int p_count, uint32_t *r_out) {
	int i = 0;
	for (; i + 8 <= p_count; i += 8) {
		_mm256_storeu_si256(reinterpret_cast<__m256i *>(r_out + i), across8(p_x + i * p_step, p_step, p_first, p_last));
	}
	return i;
}
#endif

// p_count pixels of a row of an upright picture into r_out: the row's first tap at p_x
// (16.16), p_step further for each pixel; the rows are filtered down already, from column
// p_first on. Columns are held to [-1, width - 1], which the filtered row covers.
void across(const ResampleSource &p_source, int32_t p_x, int32_t p_step, int p_first, int p_count, uint32_t *r_out) {
	const int last = p_source.width - 1;
	auto column = [&](int32_t p_at) { return t_column + 4 * (std::clamp(p_at >> 16, -1, last) - p_first); };
	int i = 0;
#if defined(ZEST_WIDE_PIXELS)
	if (kWidePixels) {
		i = acrossWide(p_x, p_step, p_first, last, p_count, r_out);
	}
#endif
#if defined(__SSE2__)
	for (; i + 4 <= p_count; i += 4) {
		__m128i sums[4];
		for (int k = 0; k < 4; ++k) {
			const int32_t at = p_x + (i + k) * p_step;
			sums[k] = across(_mm_loadu_si128(reinterpret_cast<const __m128i *>(column(at))), weight(at));
		}
		_mm_storeu_si128(reinterpret_cast<__m128i *>(r_out + i), packed4(sums[0], sums[1], sums[2], sums[3]));
	}
#endif
	for (; i < p_count; ++i) {
		const int32_t at = p_x + i * p_step;
		r_out[i] = acrossOne(column(at), uint32_t(weight(at)));
	}
}

#if defined(__SSE2__)
// The pixel between a tap's four pixels (the top pair's two, then the bottom pair's, each
// pair's left one in the low half), filtered down at p_wy, then across at p_wx.
inline __m128i between(__m128i p_top, __m128i p_bottom, int p_wx, int p_wy) {
	const __m128i zero = _mm_setzero_si128();
	const __m128i down = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p_top, zero), _mm_set1_epi16(short(kWeightOne - p_wy))),
			_mm_mullo_epi16(_mm_unpacklo_epi8(p_bottom, zero), _mm_set1_epi16(short(p_wy))));
	return across(down, p_wx);
}
#endif

// p_count pixels along any direction: the first one's taps at (p_x, p_y), p_dx and p_dy
// further for each pixel. Taps beyond the picture's edges read its edge.
void along(const ResampleSource &p_source, int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, int p_count, uint32_t *r_out) {
	const int w = p_source.width, h = p_source.height;
	const uint32_t *pixels = p_source.pixels;
	const ptrdiff_t stride = p_source.stride;
	int i = 0;
#if defined(__SSE2__)
	auto sum = [&](int32_t p_atX, int32_t p_atY) {
		const int column = p_atX >> 16, row = p_atY >> 16;
		if (column >= 0 && column < w - 1 && row >= 0 && row < h - 1) {
			const uint32_t *top = pixels + ptrdiff_t(row) * stride + column;
			return between(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(top)),
					_mm_loadl_epi64(reinterpret_cast<const __m128i *>(top + stride)), weight(p_atX), weight(p_atY));
		}
		const int x0 = std::clamp(column, 0, w - 1), x1 = std::clamp(column + 1, 0, w - 1);
		const uint32_t *top = pixels + ptrdiff_t(std::clamp(row, 0, h - 1)) * stride;
		const uint32_t *bottom = pixels + ptrdiff_t(std::clamp(row + 1, 0, h - 1)) * stride;
		return between(_mm_setr_epi32(int(top[x0]), int(top[x1]), 0, 0), _mm_setr_epi32(int(bottom[x0]), int(bottom[x1]), 0, 0),
				weight(p_atX), weight(p_atY));
	};
	// Four taps of one colour are that colour, whatever their weights: a turned picture's
	// flat areas are copied rather than filtered.
	auto flat = [&](int32_t p_atX, int32_t p_atY, uint32_t &r_pixel) {
		const int column = p_atX >> 16, row = p_atY >> 16;
		if (column < 0 || column >= w - 1 || row < 0 || row >= h - 1) {
			return false;
		}
		const uint32_t *top = pixels + ptrdiff_t(row) * stride + column;
		uint64_t upper, lower;
		std::memcpy(&upper, top, sizeof upper);
		std::memcpy(&lower, top + stride, sizeof lower);
		r_pixel = uint32_t(upper);
		return upper == lower && uint32_t(upper) == uint32_t(upper >> 32);
	};
	for (; i + 4 <= p_count; i += 4) {
		const int32_t x = p_x + i * p_dx, y = p_y + i * p_dy;
		if (flat(x, y, r_out[i]) && flat(x + p_dx, y + p_dy, r_out[i + 1]) && flat(x + 2 * p_dx, y + 2 * p_dy, r_out[i + 2]) &&
				flat(x + 3 * p_dx, y + 3 * p_dy, r_out[i + 3])) {
			continue;
		}
		const __m128i a = sum(x, y), b = sum(x + p_dx, y + p_dy), c = sum(x + 2 * p_dx, y + 2 * p_dy);
		const __m128i d = sum(x + 3 * p_dx, y + 3 * p_dy);
		_mm_storeu_si128(reinterpret_cast<__m128i *>(r_out + i), packed4(a, b, c, d));
	}
#endif
	for (; i < p_count; ++i) {
		const int32_t x = p_x + i * p_dx, y = p_y + i * p_dy;
		const int column = x >> 16, row = y >> 16;
		const int x0 = std::clamp(column, 0, w - 1), x1 = std::clamp(column + 1, 0, w - 1);
		const uint32_t *top = pixels + ptrdiff_t(std::clamp(row, 0, h - 1)) * stride;
		const uint32_t *bottom = pixels + ptrdiff_t(std::clamp(row + 1, 0, h - 1)) * stride;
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

// Pixels whose two taps read equal filtered columns come out as those columns' colour
// whatever their weights, so a picture's flat areas (a panel's fill) are drawn as fills of
// that colour rather than filtered pixel by pixel. Runs shorter than this are filtered.
constexpr int kFlatPixels = 16;

uint64_t filteredColumn(int p_index) {
	uint64_t column;
	std::memcpy(&column, t_column + 4 * p_index, sizeof column);
	return column;
}

// Composites p_count pixels of one colour as compose would composite them.
void composeFlat(uint32_t *p_to, uint32_t p_pixel, int p_count, const ResampleBlend &p_blend) {
	if (p_blend.replace || (p_pixel >> 24 == 0xFF && p_blend.opacity == 255)) {
		std::fill_n(p_to, p_count, p_pixel);
		return;
	}
	if (p_pixel == 0) {
		return;
	}
	uint32_t chunk[kChunk];
	std::fill_n(chunk, kChunk, p_pixel);
	for (int x = 0; x < p_count; x += kChunk) {
		compose(p_to + x, chunk, std::min(kChunk, p_count - x), p_blend, nullptr);
	}
}

// A row of an upright picture, planned once: its pixels as runs of one colour (filled) and
// filtered pieces (their pixels kept), so that a row below it whose source rows hold the same
// pixels (a panel's rows repeat down most of its height) is composited without filtering.
struct RowPiece {
	int from, to;
	bool flat;
	uint32_t colour;
};
// The widest row planned; wider ones are filtered piece by piece.
constexpr int kPlannedWidth = 2 * kMaxSide;
// At most one flat piece every two columns, a filtered piece between each two and at the ends.
thread_local RowPiece t_pieces[kMaxSide + 8];
thread_local int t_pieceCount = 0;
thread_local uint32_t t_filtered[kPlannedWidth];

// Plans pixels [p_x0, p_x1) of a row of an upright picture read left to right (p_step > 0),
// whose rows are filtered down already over columns [p_first, p_end), the first pixel's tap
// at p_rowX (16.16), into t_pieces and t_filtered.
void planUprightRow(const ResampleSource &p_source, int64_t p_rowX, int32_t p_step, int p_first, int p_end, int p_x0, int p_x1) {
	t_pieceCount = 0;
	const auto filtered = [&](int p_from, int p_to) {
		if (p_to <= p_from) {
			return;
		}
		for (int x = p_from; x < p_to; x += kChunk) {
			across(p_source, int32_t(p_rowX + int64_t(x - p_x0) * p_step), p_step, p_first, std::min(kChunk, p_to - x),
					t_filtered + (x - p_x0));
		}
		t_pieces[t_pieceCount++] = {p_from, p_to, false, 0};
	};
	// The first pixel whose tap lies in column p_column or beyond.
	const auto firstPixelIn = [&](int p_column) {
		const int64_t ahead = int64_t(p_column) * 65536 - p_rowX;
		return ahead <= 0 ? p_x0 : int(std::min<int64_t>(p_x1, p_x0 + (ahead + p_step - 1) / p_step));
	};
	int x = p_x0;
	for (int column = p_first; column + 1 < p_end;) {
		const uint64_t colour = filteredColumn(column - p_first);
		if (filteredColumn(column + 1 - p_first) != colour) {
			++column;
			continue;
		}
		int last = column + 1;
		while (last + 1 < p_end && filteredColumn(last + 1 - p_first) == colour) {
			++last;
		}
		// Taps in columns [column, last) read two equal columns; taps held at the picture's
		// edges (columns -1 and width - 1) read the columns there.
		const int from = column <= -1 ? p_x0 : firstPixelIn(column);
		const int to = last >= p_source.width ? p_x1 : firstPixelIn(last);
		if (to - from >= kFlatPixels) {
			filtered(x, from);
			t_pieces[t_pieceCount++] = {from, to, true, acrossOne(t_column + 4 * (column - p_first), 0)};
			x = to;
		}
		column = last + 1;
	}
	filtered(x, p_x1);
}

// Composites the planned row onto p_row (whose pixel p_x0 is the plan's first).
void composePlannedRow(uint32_t *p_row, int p_x0, const ResampleBlend &p_blend) {
	for (int i = 0; i < t_pieceCount; ++i) {
		const RowPiece &piece = t_pieces[i];
		if (piece.flat) {
			composeFlat(p_row + piece.from, piece.colour, piece.to - piece.from, p_blend);
			continue;
		}
		for (int x = piece.from; x < piece.to; x += kChunk) {
			compose(p_row + x, t_filtered + (x - p_x0), std::min(kChunk, piece.to - x), p_blend, nullptr);
		}
	}
}

// Whether source rows p_a and p_b hold the same pixels over columns [p_first, p_end) (held to
// the picture).
bool sameRows(const ResampleSource &p_source, int p_a, int p_b, int p_first, int p_end) {
	if (p_a == p_b) {
		return true;
	}
	const int from = std::max(p_first, 0), to = std::min(p_end, p_source.width);
	if (p_source.coverage) {
		// Each byte has a shade of its own (their alphas differ).
		return to <= from || std::memcmp(p_source.coverage + ptrdiff_t(p_a) * p_source.stride + from,
									 p_source.coverage + ptrdiff_t(p_b) * p_source.stride + from, size_t(to - from)) == 0;
	}
	return to <= from || std::memcmp(p_source.pixels + ptrdiff_t(p_a) * p_source.stride + from,
								 p_source.pixels + ptrdiff_t(p_b) * p_source.stride + from, size_t(to - from) * sizeof(uint32_t)) == 0;
}

} // namespace

void resample(const BlitTarget &p_into, const ResampleSource &p_source, PixelBox p_box, const ResampleBlend &p_blend) {
	if (!(p_source.pixels || (p_source.coverage && p_source.shades)) || p_source.width <= 0 || p_source.height <= 0 ||
			p_box.x0 >= p_box.x1 || p_box.y0 >= p_box.y1) {
		return;
	}
	const int32_t(&m)[2][3] = p_source.matrix;
	// Upright and not thinned out more than twofold: each row's two source rows are filtered
	// down once, over the columns the row reads; else pixel by pixel.
	const bool upright = m[0][1] == 0 && m[1][0] == 0 && p_source.width <= kMaxSide && std::abs(int64_t(m[0][0])) <= (int64_t(2) << 16);
	if (p_source.coverage && !upright) {
		return;
	}
	t_shadedRows[0] = t_shadedRows[1] = {};
	uint32_t chunk[kChunk];
	// The source row whose pixels the planned row holds (its two rows alike), or -1; rows
	// plannedRow to alikeThrough are known to hold the same pixels, so that rows read again by
	// the rows below (a picture grown twofold reads each row twice) are compared once.
	int plannedRow = -1, alikeThrough = -1, plannedX0 = 0, plannedX1 = 0;
	for (int y = p_box.y0; y < p_box.y1; ++y) {
		uint32_t *row = p_into.pixels + ptrdiff_t(y) * p_into.stride;
		int x0 = p_box.x0, x1 = p_box.x1;
		const uint8_t *coverage = nullptr;
		if (p_blend.coverage) {
			// Only what the coverage shows is resampled: a turned picture's box is half empty.
			coverage = p_blend.coverage + ptrdiff_t(y - p_box.y0) * p_blend.coverageStride - p_box.x0;
			while (x0 < x1 && coverage[x0] == 0) {
				++x0;
			}
			while (x1 > x0 && coverage[x1 - 1] == 0) {
				--x1;
			}
			if (x0 == x1) {
				continue;
			}
			coverage += x0;
		}
		const int64_t rowX = tapAt(m[0], x0, y), rowY = tapAt(m[1], x0, y);
		int first = 0;
		if (upright && p_source.width == 1 && !coverage) {
			// A strip one pixel wide (a gradient's) gives each row one colour.
			filterDown(p_source, std::clamp(whole(rowY), 0, p_source.height - 1), std::clamp(whole(rowY) + 1, 0, p_source.height - 1),
					weight(int32_t(rowY)), -1, 2);
			const int32_t tap = int32_t(rowX);
			std::fill(chunk, chunk + std::min(kChunk, x1 - x0), acrossOne(t_column + 4 * (std::clamp(tap >> 16, -1, 0) + 1), uint32_t(weight(tap))));
			for (int x = x0; x < x1; x += kChunk) {
				compose(row + x, chunk, std::min(kChunk, x1 - x), p_blend, nullptr);
			}
			continue;
		}
		if (upright) {
			const int64_t lastX = rowX + int64_t(x1 - 1 - x0) * m[0][0];
			const int last = p_source.width - 1;
			first = std::clamp(whole(std::min(rowX, lastX)), -1, last);
			const int end = std::clamp(whole(std::max(rowX, lastX)), -1, last) + 2;
			const int sourceRow = whole(rowY);
			const int top = std::clamp(sourceRow, 0, p_source.height - 1), bottom = std::clamp(sourceRow + 1, 0, p_source.height - 1);
			const bool planned = !coverage && m[0][0] > 0 && x1 - x0 <= kPlannedWidth;
			const auto alike = [&](int p_row) {
				if (p_row >= plannedRow && p_row <= alikeThrough) {
					return true;
				}
				if (!sameRows(p_source, p_row, plannedRow, first, end)) {
					return false;
				}
				alikeThrough = p_row == alikeThrough + 1 ? p_row : alikeThrough;
				return true;
			};
			// Two source rows of the same pixels filter to those pixels whatever the weight: a
			// row whose rows hold the planned row's pixels is that row again.
			if (planned && plannedRow >= 0 && x0 == plannedX0 && x1 == plannedX1 && alike(top) && alike(bottom)) {
				composePlannedRow(row, x0, p_blend);
				continue;
			}
			filterDown(p_source, top, bottom, weight(int32_t(rowY)), first, end);
			if (planned) {
				planUprightRow(p_source, rowX, m[0][0], first, end, x0, x1);
				composePlannedRow(row, x0, p_blend);
				const bool uniform = sameRows(p_source, top, bottom, first, end);
				plannedRow = uniform ? top : -1;
				alikeThrough = uniform ? std::max(top, bottom) : -1;
				plannedX0 = x0;
				plannedX1 = x1;
				continue;
			}
		}
		for (int x = x0; x < x1; x += kChunk) {
			const int count = std::min(kChunk, x1 - x);
			const int64_t offset = x - x0;
			// Within the box the taps lie within a pixel or two of the picture: 16.16 holds them.
			const int32_t tapX = int32_t(rowX + offset * m[0][0]), tapY = int32_t(rowY + offset * m[1][0]);
			if (upright) {
				across(p_source, tapX, m[0][0], first, count, chunk);
			} else {
				along(p_source, tapX, tapY, m[0][0], m[1][0], count, chunk);
			}
			compose(row + x, chunk, count, p_blend, coverage ? coverage + offset : nullptr);
		}
	}
}

} // namespace engine::backend
