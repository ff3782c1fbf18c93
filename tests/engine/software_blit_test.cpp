// The software renderer blends its cached pictures itself; every pixel must come out as
// pixman's OVER would make it, at every turn and wherever the picture is clipped, or the
// renderer would stop matching SDL's.
#include "software_blit.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace engine::backend;

// A premultiplied picture with what cached pictures have: transparent margins, rows with an
// opaque middle, soft edges, a fully transparent row and column (a quarter of the way in),
// and holes; p_blank columns on the left show nothing.
std::vector<uint32_t> makePicture(int p_width, int p_height, std::mt19937 &r_random, int p_blank = 0) {
	std::vector<uint32_t> pixels(size_t(p_width) * size_t(p_height), 0);
	for (int y = 1; y < p_height - 1; ++y) {
		if (y == p_height / 3) {
			continue;
		}
		const int left = p_blank + int(r_random() % uint32_t(p_width / 3 + 1));
		const int right = p_width - int(r_random() % uint32_t(p_width / 3 + 1));
		for (int x = left; x < right; ++x) {
			if (x == p_width / 4 || r_random() % 13 == 0) {
				continue;
			}
			const bool edge = x < left + 2 || x >= right - 2 || r_random() % 5 == 0;
			const uint32_t a = edge ? r_random() % 256 : 255;
			const uint32_t r = r_random() % (a + 1), g = r_random() % (a + 1), b = r_random() % (a + 1);
			pixels[size_t(y) * size_t(p_width) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
		}
	}
	return pixels;
}

// p_pixels turned p_turns quarter turns clockwise (rows run down).
std::vector<uint32_t> turned(const std::vector<uint32_t> &p_pixels, int p_width, int p_height, int p_turns) {
	std::vector<uint32_t> out(p_pixels.size());
	const int width = p_turns % 2 ? p_height : p_width;
	for (int y = 0; y < p_height; ++y) {
		for (int x = 0; x < p_width; ++x) {
			int tx = x, ty = y;
			switch (p_turns) {
				case 1: tx = p_height - 1 - y, ty = x; break;
				case 2: tx = p_width - 1 - x, ty = p_height - 1 - y; break;
				case 3: tx = y, ty = p_width - 1 - x; break;
				default: break;
			}
			out[size_t(ty) * size_t(width) + size_t(tx)] = p_pixels[size_t(y) * size_t(p_width) + size_t(x)];
		}
	}
	return out;
}

TEST(SoftwareBlitTest, BlendsAsPixmanDoesAtEveryTurnAndClip) {
	constexpr int kFrameWidth = 96, kFrameHeight = 64;
	std::mt19937 random(7);
	struct Case {
		int width, height, x, y;
		PixelBox clip;
		int blank = 0;
	};
	const Case cases[] = {
			{37, 23, 10, 9, {0, 0, kFrameWidth, kFrameHeight}},    // inside
			{37, 23, -11, -7, {0, 0, kFrameWidth, kFrameHeight}},  // over the top-left corner
			{41, 30, 70, 45, {0, 0, kFrameWidth, kFrameHeight}},   // over the bottom-right corner
			{29, 29, 20, 15, {25, 18, 40, 33}},                    // clipped inside its own area
			{5, 3, 60, 2, {0, 0, kFrameWidth, kFrameHeight}},      // narrower than four pixels
			{64, 12, 16, 50, {0, 0, 200, 200}},                    // a clip wider than the frame
			{33, 19, -40, 5, {0, 0, kFrameWidth, kFrameHeight}},   // wholly off the frame
			{44, 26, 30, 20, {0, 0, kFrameWidth, kFrameHeight}, 17}, // a wide transparent margin
	};
	for (const Case &c : cases) {
		const std::vector<uint32_t> picture = makePicture(c.width, c.height, random, c.blank);
		PixelRun *runs = findRuns(picture.data(), c.width, c.height, true);
		ASSERT_NE(runs, nullptr);
		for (int faded = 0; faded < 8; ++faded) {
			// Every turn drawn as it is, and again at an opacity.
			const int turns = faded % 4;
			uint32_t opacity = faded < 4 ? 255 : 97;
			std::vector<uint32_t> ours(size_t(kFrameWidth) * kFrameHeight);
			for (uint32_t &pixel : ours) {
				pixel = 0xFF000000u | (random() & 0xFFFFFF);
			}
			std::vector<uint32_t> expected = ours;

			blendOver({ours.data(), kFrameWidth, kFrameWidth, kFrameHeight}, {picture.data(), c.width, c.height, runs}, c.x, c.y,
					turns, c.clip, uint8_t(opacity));

			std::vector<uint32_t> turnedPicture = turned(picture, c.width, c.height, turns);
			const int width = turns % 2 ? c.height : c.width, height = turns % 2 ? c.width : c.height;
			pixman_image_t *source = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, turnedPicture.data(), width * 4);
			pixman_image_t *frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, expected.data(), kFrameWidth * 4);
			const int x0 = std::max({c.x, c.clip.x0, 0}), y0 = std::max({c.y, c.clip.y0, 0});
			const int x1 = std::min({c.x + width, c.clip.x1, kFrameWidth}), y1 = std::min({c.y + height, c.clip.y1, kFrameHeight});
			pixman_image_t *mask = opacity == 255 ? nullptr : pixman_image_create_bits(PIXMAN_a8, 1, 1, &opacity, 4);
			if (mask) {
				pixman_image_set_repeat(mask, PIXMAN_REPEAT_NORMAL);
			}
			if (x0 < x1 && y0 < y1) {
				pixman_image_composite32(PIXMAN_OP_OVER, source, mask, frame, x0 - c.x, y0 - c.y, 0, 0, x0, y0, x1 - x0, y1 - y0);
			}
			if (mask) {
				pixman_image_unref(mask);
			}
			pixman_image_unref(frame);
			pixman_image_unref(source);

			int wrong = 0;
			for (size_t i = 0; i < ours.size(); ++i) {
				wrong += ours[i] != expected[i];
			}
			EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " at " << c.x << "," << c.y << ", " << turns << " quarter turns, opacity "
								<< opacity;
		}
		std::free(runs);
	}
}

// Fills plain and through a coverage mask shaped like text's: bare and whole runs of eight
// and more, soft edges, and rows that end short of eight.
TEST(SoftwareBlitTest, TranslucentAndCoveredFillsBlendAsPixmanDoes) {
	constexpr int kWidth = 37, kHeight = 11;
	std::mt19937 random(3);
	constexpr int kMaskStride = 40; // pixman's rows are whole words
	std::vector<uint8_t> mask(size_t(kMaskStride) * kHeight);
	for (size_t i = 0; i < mask.size(); ++i) {
		const size_t run = (i / 9) % 4;
		mask[i] = run == 0 ? 0 : run == 1 ? 255 : uint8_t(random() % 256);
	}
	for (const bool covered : {false, true}) {
		for (const uint32_t colour : {0x80402010u, 0x01010000u, 0xFEFE0102u, 0x7F000000u, 0xFF20C040u}) {
			std::vector<uint32_t> ours(size_t(kWidth) * kHeight);
			for (uint32_t &pixel : ours) {
				const uint32_t a = random() % 256;
				pixel = a << 24 | (random() % (a + 1)) << 16 | (random() % (a + 1)) << 8 | random() % (a + 1);
			}
			std::vector<uint32_t> expected = ours;
			const PixelBox box{2, 1, 35, 10};
			const uint8_t *firstCoverage = mask.data() + box.y0 * kMaskStride + box.x0;
			if (covered) {
				fillCovered({ours.data(), kWidth, kWidth, kHeight}, box, colour, firstCoverage, kMaskStride);
			} else {
				fillBox({ours.data(), kWidth, kWidth, kHeight}, box, colour);
			}
			uint32_t solidPixel = colour;
			pixman_image_t *solid = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &solidPixel, 4);
			pixman_image_set_repeat(solid, PIXMAN_REPEAT_NORMAL);
			pixman_image_t *coverage =
					covered ? pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t *>(mask.data()), kMaskStride)
							: nullptr;
			pixman_image_t *frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, expected.data(), kWidth * 4);
			pixman_image_composite32(PIXMAN_OP_OVER, solid, coverage, frame, 0, 0, box.x0, box.y0, box.x0, box.y0, box.x1 - box.x0,
					box.y1 - box.y0);
			pixman_image_unref(frame);
			if (coverage) {
				pixman_image_unref(coverage);
			}
			pixman_image_unref(solid);
			EXPECT_EQ(ours, expected) << std::hex << colour << (covered ? " covered" : "");
		}
	}
}

TEST(SoftwareBlitTest, RunsHoldEveryVisiblePixelAndOnlyOpaqueOnesInTheOpaqueRun) {
	std::mt19937 random(11);
	const int w = 45, h = 31;
	const std::vector<uint32_t> picture = makePicture(w, h, random);
	PixelRun *runs = findRuns(picture.data(), w, h, true);
	ASSERT_NE(runs, nullptr);
	for (int y = 0; y < h; ++y) {
		const PixelRun &row = runs[y];
		for (int x = 0; x < w; ++x) {
			const uint32_t pixel = picture[size_t(y) * w + size_t(x)];
			const PixelRun &column = runs[h + x];
			if (pixel != 0) {
				EXPECT_TRUE(x >= row.first && x < row.end && y >= column.first && y < column.end) << x << "," << y;
			}
			if (x >= row.opaqueFirst && x < row.opaqueEnd) {
				EXPECT_EQ(pixel >> 24, 0xFFu) << x << "," << y;
			}
		}
		EXPECT_TRUE(row.first == row.end || (picture[size_t(y) * w + size_t(row.first)] != 0 &&
												 picture[size_t(y) * w + size_t(row.end - 1)] != 0));
	}
	EXPECT_EQ(runs[h / 3].first, runs[h / 3].end) << "an empty row has no run";
	EXPECT_EQ(runs[h + w / 4].first, runs[h + w / 4].end) << "an empty column has no run";
	// The opaque run is the whole of the opaque stretch through the middle of what shows.
	int withRun = 0;
	for (int y = 0; y < h; ++y) {
		const PixelRun &row = runs[y];
		const uint32_t *pixels = picture.data() + size_t(y) * w;
		const bool middleOpaque = row.first < row.end && pixels[row.first + (row.end - row.first) / 2] >> 24 == 0xFF;
		EXPECT_EQ(row.opaqueFirst < row.opaqueEnd, middleOpaque) << "row " << y;
		if (middleOpaque) {
			++withRun;
			EXPECT_TRUE(row.opaqueFirst == row.first || pixels[row.opaqueFirst - 1] >> 24 != 0xFF) << "row " << y;
			EXPECT_TRUE(row.opaqueEnd == row.end || pixels[row.opaqueEnd] >> 24 != 0xFF) << "row " << y;
		}
	}
	EXPECT_GT(withRun, h / 2);
	std::free(runs);

	// An opaque picture's runs, known without reading it, are those found by reading it.
	const std::vector<uint32_t> opaque(size_t(w) * h, 0xFF336699u);
	PixelRun *found = findRuns(opaque.data(), w, h, true), *known = opaqueRuns(w, h);
	ASSERT_TRUE(found && known);
	for (int i = 0; i < w + h; ++i) {
		EXPECT_TRUE(found[i].first == known[i].first && found[i].end == known[i].end) << i;
		if (i < h) {
			EXPECT_TRUE(found[i].opaqueFirst == known[i].opaqueFirst && found[i].opaqueEnd == known[i].opaqueEnd) << i;
		}
	}
	std::free(found);
	std::free(known);
}

} // namespace
