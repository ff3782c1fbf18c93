// The coverage of turned and mirrored draws: exact shares at upright edges, the quad's area in
// total when turned, nothing outside it, and a box rasterised in bands the same as whole.
#include "software_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using engine::Vec2;
using engine::backend::PixelBox;
using engine::backend::rasterizeConvexQuad;

struct Coverage {
	PixelBox box;
	std::vector<uint8_t> bytes;
	explicit Coverage(PixelBox p_box) : box(p_box), bytes(size_t((p_box.x1 - p_box.x0) * (p_box.y1 - p_box.y0)), 77) {}
	int width() const { return box.x1 - box.x0; }
	uint8_t at(int p_x, int p_y) const { return bytes[size_t((p_y - box.y0) * width() + (p_x - box.x0))]; }
	void rasterize(const Vec2 p_corners[4], int p_top, int p_bottom) {
		rasterizeConvexQuad(p_corners, {box.x0, p_top, box.x1, p_bottom}, bytes.data() + size_t((p_top - box.y0) * width()), width());
	}
	double total() const { return std::accumulate(bytes.begin(), bytes.end(), 0.0) / 255.0; }
};

TEST(SoftwareCoverageTest, UprightEdgesCoverTheirShareAndEveryByteOfTheBoxIsWritten) {
	// x from 2.25 to 6.5, y from 1 to 3.5: a quarter-covered column, whole pixels, a half row.
	const Vec2 corners[4] = {{2.25f, 1}, {6.5f, 1}, {6.5f, 3.5f}, {2.25f, 3.5f}};
	Coverage coverage({0, 0, 9, 5});
	coverage.rasterize(corners, 0, 5);
	struct Case {
		int x, y;
		int expected;
	};
	for (const Case c : {Case{1, 2, 0}, Case{2, 2, 191}, Case{3, 2, 255}, Case{5, 1, 255}, Case{6, 2, 128}, Case{7, 2, 0},
				 Case{4, 0, 0}, Case{4, 3, 128}, Case{2, 3, 96}, Case{4, 4, 0}}) {
		EXPECT_NEAR(coverage.at(c.x, c.y), c.expected, 1) << c.x << "," << c.y;
	}
}

TEST(SoftwareCoverageTest, ATurnedQuadCoversItsAreaAndBandsGiveTheWholesBytes) {
	// A 40 x 24 rectangle turned by 30 degrees about (30, 25), partly beyond the box's right.
	const float turn = 30 * 3.14159265f / 180, c = std::cos(turn), s = std::sin(turn);
	Vec2 corners[4];
	const Vec2 half[4] = {{-20, -12}, {20, -12}, {20, 12}, {-20, 12}};
	for (int k = 0; k < 4; ++k) {
		corners[k] = {30 + half[k].x * c - half[k].y * s, 25 + half[k].x * s + half[k].y * c};
	}
	Coverage whole({0, 0, 60, 50}), banded({0, 0, 60, 50}), clipped({0, 0, 40, 50});
	whole.rasterize(corners, 0, 50);
	EXPECT_NEAR(whole.total(), 40.0 * 24.0, 2.0);
	EXPECT_EQ(whole.at(30, 25), 255);
	EXPECT_EQ(whole.at(2, 2), 0);
	for (int top : {0, 17, 18, 33}) {
		banded.rasterize(corners, top, top == 0 ? 17 : top == 17 ? 18 : top == 18 ? 33 : 50);
	}
	EXPECT_EQ(banded.bytes, whole.bytes);
	// Cut at the box's right edge: the pixels it keeps are the whole's.
	clipped.rasterize(corners, 0, 50);
	for (int y = 0; y < 50; ++y) {
		for (int x = 0; x < 40; ++x) {
			ASSERT_EQ(clipped.at(x, y), whole.at(x, y)) << x << "," << y;
		}
	}
}

} // namespace
