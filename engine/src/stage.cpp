#include "engine/stage.h"

#include <cmath>
#include <cstdint>

namespace engine {

Rect stageFor(Size p_frame) {
	const int64_t w = std::llround(p_frame.width);
	const int64_t h = std::llround(p_frame.height);
	const Rect whole{{0, 0}, {float(w), float(h)}};
	if (w <= 0 || h <= 0) {
		return whole;
	}
	// Shapes compared exactly: w/h < 3/2 is narrower, w/h > 16/9 wider.
	int64_t stageW = w, stageH = h;
	if (2 * w < 3 * h) {
		stageH = (2 * w * 2 + 3) / 6; // 2w/3 to the nearest pixel, halves up
	} else if (9 * w > 16 * h) {
		stageW = (16 * h * 2 + 9) / 18;
	}
	const int64_t leftW = w - stageW, leftH = h - stageH;
	if (leftW + leftH <= 1) {
		return whole;
	}
	return {{float(leftW / 2), float(leftH / 2)}, {float(stageW), float(stageH)}};
}

} // namespace engine
