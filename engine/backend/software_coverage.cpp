#include "software_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine::backend {
namespace {

// A sub-row's share of a pixel, in 1/256ths of its width.
constexpr int32_t kWhole = 256;
constexpr int kShift = 12; // log2(kCoverageRows * kWhole)
static_assert(kCoverageRows * kWhole == 1 << kShift);

// Where the line at height p_y crosses the quad: false where it misses it.
bool span(const Vec2 p_corners[4], float p_y, float &r_left, float &r_right) {
	bool found = false;
	for (int k = 0; k < 4; ++k) {
		const Vec2 a = p_corners[k], b = p_corners[(k + 1) % 4];
		if ((a.y <= p_y && p_y < b.y) || (b.y <= p_y && p_y < a.y)) {
			const float x = a.x + (b.x - a.x) * (p_y - a.y) / (b.y - a.y);
			r_left = found ? std::min(r_left, x) : x;
			r_right = found ? std::max(r_right, x) : x;
			found = true;
		}
	}
	return found && r_right > r_left;
}

int32_t share(float p_width) { return int32_t(std::lround(p_width * float(kWhole))); }

} // namespace

void rasterizeConvexQuad(const Vec2 p_corners[4], PixelBox p_box, uint8_t *p_coverage, ptrdiff_t p_stride) {
	const int width = p_box.x1 - p_box.x0;
	if (width <= 0 || p_box.y1 <= p_box.y0) {
		return;
	}
	float top = p_corners[0].y, bottom = p_corners[0].y;
	for (int k = 1; k < 4; ++k) {
		top = std::min(top, p_corners[k].y);
		bottom = std::max(bottom, p_corners[k].y);
	}
	// A row's partial pixels, and steps of whole pixels summed along it (a span adds one at its
	// first whole pixel and takes it away after its last), so that a row costs its width once
	// however many sub-rows cross it.
	thread_local std::vector<int32_t> partial, steps;
	if (partial.size() < size_t(width) + 1) {
		partial.resize(size_t(width) + 1);
		steps.resize(size_t(width) + 1);
	}
	for (int y = p_box.y0; y < p_box.y1; ++y) {
		uint8_t *row = p_coverage + ptrdiff_t(y - p_box.y0) * p_stride;
		if (float(y + 1) <= top || float(y) >= bottom) {
			std::memset(row, 0, size_t(width));
			continue;
		}
		std::fill_n(partial.begin(), width + 1, 0);
		std::fill_n(steps.begin(), width + 1, 0);
		for (int sub = 0; sub < kCoverageRows; ++sub) {
			float left, right;
			if (!span(p_corners, float(y) + (float(sub) + 0.5f) / float(kCoverageRows), left, right)) {
				continue;
			}
			left = std::max(left, float(p_box.x0)) - float(p_box.x0);
			right = std::min(right, float(p_box.x1)) - float(p_box.x0);
			if (right <= left) {
				continue;
			}
			const int first = int(left), last = int(right);
			if (first == last) {
				partial[size_t(first)] += share(right - left);
				continue;
			}
			partial[size_t(first)] += share(float(first + 1) - left);
			steps[size_t(first) + 1] += kWhole;
			steps[size_t(last)] -= kWhole;
			if (last < width) {
				partial[size_t(last)] += share(right - float(last));
			}
		}
		int32_t whole = 0;
		for (int x = 0; x < width; ++x) {
			whole += steps[size_t(x)];
			const int32_t sum = whole + partial[size_t(x)];
			row[x] = uint8_t(std::min((sum * 255 + (1 << (kShift - 1))) >> kShift, 255));
		}
	}
}

} // namespace engine::backend
