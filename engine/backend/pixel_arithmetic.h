// Premultiplied 0xAARRGGBB arithmetic with pixman's rounding, one pixel at a time and four
// (SSE2) or eight (AVX2) at once, for the software renderer's own blending and resampling:
// whatever it writes must be what pixman would, to the bit, or the renderer would stop
// matching SDL's. A product of two channels is rounded as pixman rounds it: t = a·b + 128,
// then (t + t / 256) / 256. Backend only; header-only so that both users inline it.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::backend::pixels {

inline uint32_t multiply(uint32_t p_a, uint32_t p_b) {
	const uint32_t t = p_a * p_b + 0x80;
	return (t + (t >> 8)) >> 8;
}

// Every channel of p_pixel times p_factor / 255 (a pixel at an opacity, or under a coverage).
inline uint32_t scaled(uint32_t p_pixel, uint32_t p_factor) {
	uint32_t out = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		out |= multiply((p_pixel >> shift) & 0xFF, p_factor) << shift;
	}
	return out;
}

// p_source over p_under: s + d × (255 − sa) / 255, saturated.
inline uint32_t over(uint32_t p_source, uint32_t p_under) {
	const uint32_t keep = 255 - (p_source >> 24);
	uint32_t out = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		const uint32_t sum = ((p_source >> shift) & 0xFF) + multiply((p_under >> shift) & 0xFF, keep);
		out |= std::min<uint32_t>(sum, 255) << shift;
	}
	return out;
}

#if defined(__SSE2__)
// Sixteen-bit channels times sixteen-bit factors, rounded back to eight bits.
inline __m128i multiply16(__m128i p_channels, __m128i p_factors) {
	return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(p_channels, p_factors), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}

// Four pixels over four, with the same arithmetic as pixman's SSE2 path.
inline __m128i over4(__m128i p_source, __m128i p_under) {
	const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(0xFF);
	const __m128i sourceLow = _mm_unpacklo_epi8(p_source, zero), sourceHigh = _mm_unpackhi_epi8(p_source, zero);
	const __m128i keepLow = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sourceLow, 0xFF), 0xFF), full);
	const __m128i keepHigh = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(sourceHigh, 0xFF), 0xFF), full);
	const __m128i low = multiply16(_mm_unpacklo_epi8(p_under, zero), keepLow);
	const __m128i high = multiply16(_mm_unpackhi_epi8(p_under, zero), keepHigh);
	return _mm_adds_epu8(p_source, _mm_packus_epi16(low, high));
}

// Four pixels at one opacity.
inline __m128i scaled4(__m128i p_pixels, __m128i p_factor16) {
	const __m128i zero = _mm_setzero_si128();
	return _mm_packus_epi16(multiply16(_mm_unpacklo_epi8(p_pixels, zero), p_factor16),
			multiply16(_mm_unpackhi_epi8(p_pixels, zero), p_factor16));
}

// Four pixels, each under its own coverage byte (four bytes from p_coverage).
inline __m128i covered4(__m128i p_pixels, const uint8_t *p_coverage) {
	const __m128i zero = _mm_setzero_si128();
	__m128i bytes = _mm_cvtsi32_si128(int(uint32_t(p_coverage[0]) | uint32_t(p_coverage[1]) << 8 |
			uint32_t(p_coverage[2]) << 16 | uint32_t(p_coverage[3]) << 24));
	bytes = _mm_unpacklo_epi8(bytes, bytes);
	bytes = _mm_unpacklo_epi16(bytes, bytes);
	return _mm_packus_epi16(multiply16(_mm_unpacklo_epi8(p_pixels, zero), _mm_unpacklo_epi8(bytes, zero)),
			multiply16(_mm_unpackhi_epi8(p_pixels, zero), _mm_unpackhi_epi8(bytes, zero)));
}

inline bool allClear4(__m128i p_pixels) { return _mm_movemask_epi8(_mm_cmpeq_epi8(p_pixels, _mm_setzero_si128())) == 0xFFFF; }
inline bool allOpaque4(__m128i p_pixels) {
	return (_mm_movemask_epi8(_mm_cmpeq_epi8(p_pixels, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight pixels at once where the processor has AVX2 (nearly every desktop of the last ten
// years): a menu's rain blends a hundred thousand pixels a frame.
#define ZEST_WIDE_PIXELS 1
#define ZEST_AVX2 __attribute__((target("avx2")))

ZEST_AVX2 inline __m256i multiply16x16(__m256i p_channels, __m256i p_factors) {
	return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(p_channels, p_factors), _mm256_set1_epi16(0x80)),
			_mm256_set1_epi16(0x101));
}

ZEST_AVX2 inline __m256i over8(__m256i p_source, __m256i p_under) {
	const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(0xFF);
	const __m256i sourceLow = _mm256_unpacklo_epi8(p_source, zero), sourceHigh = _mm256_unpackhi_epi8(p_source, zero);
	const __m256i keepLow = _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sourceLow, 0xFF), 0xFF), full);
	const __m256i keepHigh = _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sourceHigh, 0xFF), 0xFF), full);
	const __m256i low = multiply16x16(_mm256_unpacklo_epi8(p_under, zero), keepLow);
	const __m256i high = multiply16x16(_mm256_unpackhi_epi8(p_under, zero), keepHigh);
	return _mm256_adds_epu8(p_source, _mm256_packus_epi16(low, high));
}

ZEST_AVX2 inline __m256i scaled8(__m256i p_pixels, __m256i p_factor16) {
	const __m256i zero = _mm256_setzero_si256();
	return _mm256_packus_epi16(multiply16x16(_mm256_unpacklo_epi8(p_pixels, zero), p_factor16),
			multiply16x16(_mm256_unpackhi_epi8(p_pixels, zero), p_factor16));
}

ZEST_AVX2 inline bool allClear8(__m256i p_pixels) {
	return _mm256_movemask_epi8(_mm256_cmpeq_epi8(p_pixels, _mm256_setzero_si256())) == -1;
}
ZEST_AVX2 inline bool allOpaque8(__m256i p_pixels) {
	return (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(p_pixels, _mm256_set1_epi32(-1)))) & 0x88888888u) == 0x88888888u;
}

// Whether this processor has AVX2.
inline const bool kWidePixels = [] {
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace engine::backend::pixels
