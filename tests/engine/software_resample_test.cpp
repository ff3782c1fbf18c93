// The software renderer resamples its stretched and turned pictures itself; every pixel must
// come out as pixman's bilinear filter would make it, under any map, through an opacity or a
// coverage mask, at the picture's edges and wherever the box is cut, or the renderer's
// pictures would change. Text read from its coverage must come out as the picture of its
// colours would.
#include "software_resample.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace engine::backend;

// Premultiplied pixels: opaque runs, soft ones, clear ones.
std::vector<uint32_t> randomPixels(int p_count, std::mt19937 &r_random) {
	std::vector<uint32_t> made(static_cast<size_t>(p_count));
	for (uint32_t &pixel : made) {
		const uint32_t kind = r_random() % 4;
		const uint32_t a = kind == 0 ? 0 : kind == 1 ? r_random() % 256 : 255;
		pixel = (a << 24) | (r_random() % (a + 1)) << 16 | (r_random() % (a + 1)) << 8 | r_random() % (a + 1);
	}
	return made;
}

// A panel's kind of picture: wide blocks of one colour each (opaque, soft, clear) with rows
// and columns of noise between them, so that flat runs meet filtered pixels at every offset;
// the rows of a band of blocks repeat, noise columns and all, as a panel's rows do.
std::vector<uint32_t> flatPixels(int p_width, int p_height, std::mt19937 &r_random) {
	std::vector<uint32_t> made = randomPixels(p_width * p_height, r_random);
	const uint32_t colours[] = {0xFF2B7FD9u, 0x80401030u, 0, 0xFF3C3550u};
	for (int y = 0; y < p_height; ++y) {
		for (int x = 0; x < p_width; ++x) {
			uint32_t &pixel = made[size_t(y) * size_t(p_width) + size_t(x)];
			if (y % 17 == 0) {
				continue;
			}
			pixel = x % 23 != 0 ? colours[(x / 23 + 2 * (y / 17)) % 4] : made[size_t(y / 17 * 17 + 1) * size_t(p_width) + size_t(x)];
		}
	}
	return made;
}

TEST(SoftwareResampleTest, DrawsWhatPixmansBilinearFilterDrawsUnderEveryMap) {
	constexpr int kFrameWidth = 120, kFrameHeight = 90;
	std::mt19937 random(5);
	struct Case {
		const char *what;
		int width, height;
		double scaleX, scaleY, degrees;
		PixelBox box;
		bool flat = false;
		// Text in one colour, read from its coverage and its shades, against the picture of
		// its shades.
		bool text = false;
	};
	const Case cases[] = {
			{"grown", 23, 17, 3.7, 2.9, 0, {0, 0, kFrameWidth, kFrameHeight}},
			{"shrunk", 97, 71, 0.61, 0.43, 0, {5, 3, 100, 80}},
			{"thinned out tenfold", 150, 120, 0.1, 0.1, 0, {0, 0, kFrameWidth, kFrameHeight}},
			{"stretched one way", 1, 64, 150, 1.3, 0, {0, 0, kFrameWidth, kFrameHeight}},
			{"mirrored", 40, 30, -2.2, 1.5, 0, {10, 10, 110, 70}},
			{"a quarter turn", 50, 20, 1.4, 1.4, 90, {0, 0, kFrameWidth, kFrameHeight}},
			{"turned", 60, 45, 1.2, 0.9, 33, {0, 0, kFrameWidth, kFrameHeight}},
			{"turned back", 31, 64, 0.8, 2.1, -71, {20, 30, 60, 75}},
			{"a box of one pixel", 20, 20, 2, 2, 10, {40, 40, 41, 41}},
			{"flat blocks grown", 70, 50, 1.73, 1.9, 0, {0, 0, kFrameWidth, kFrameHeight}, true},
			{"flat blocks grown a little", 110, 80, 1.07, 1.1, 0, {3, 0, 117, kFrameHeight}, true},
			{"flat blocks shrunk", 160, 120, 0.77, 0.8, 0, {0, 0, kFrameWidth, kFrameHeight}, true},
			{"flat blocks mirrored", 70, 50, -1.6, 1.6, 0, {0, 0, kFrameWidth, kFrameHeight}, true},
			{"flat blocks turned", 90, 70, 2.3, 2.1, 27, {0, 0, kFrameWidth, kFrameHeight}, true},
			{"text grown", 37, 23, 3.1, 3.1, 0, {0, 0, kFrameWidth, kFrameHeight}, false, true},
			{"text shrunk", 160, 120, 0.56, 0.56, 0, {2, 1, 119, 88}, false, true},
			{"text mirrored", 60, 40, -1.9, 1.9, 0, {0, 0, kFrameWidth, kFrameHeight}, false, true},
			{"text in flat runs grown a little", 110, 80, 1.07, 1.1, 0, {3, 0, 117, kFrameHeight}, true, true},
			{"a column of text stretched", 1, 64, 150, 1.3, 0, {0, 0, kFrameWidth, kFrameHeight}, false, true},
	};
	for (const Case &c : cases) {
		std::vector<uint32_t> picture = c.flat ? flatPixels(c.width, c.height, random) : randomPixels(c.width * c.height, random);
		std::vector<uint8_t> text;
		uint32_t shades[256];
		if (c.text) {
			for (uint32_t a = 0; a < 256; ++a) {
				shades[a] = a << 24 | (a * 0xF0 / 255) << 16 | (a * 0x3C / 255) << 8 | a * 0x91 / 255;
			}
			// Coverage as text has it: bare, whole, and the edges between (flat pictures' runs).
			for (uint32_t &pixel : picture) {
				const uint8_t a = uint8_t(pixel >> 24);
				text.push_back(a);
				pixel = shades[a];
			}
		}
		// Frame to picture, about a point near the frame's middle, with an offset of no whole pixels.
		const double radians = c.degrees * 3.14159265358979 / 180;
		const double cosine = std::cos(radians), sine = std::sin(radians);
		pixman_f_transform inverse{};
		inverse.m[0][0] = cosine / c.scaleX;
		inverse.m[0][1] = sine / c.scaleX;
		inverse.m[1][0] = -sine / c.scaleY;
		inverse.m[1][1] = cosine / c.scaleY;
		inverse.m[0][2] = c.width / 2.0 - (inverse.m[0][0] * 57.3 + inverse.m[0][1] * 41.7);
		inverse.m[1][2] = c.height / 2.0 - (inverse.m[1][0] * 57.3 + inverse.m[1][1] * 41.7);
		inverse.m[2][2] = 1;
		pixman_transform fixed;
		ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&fixed, &inverse));
		ResampleSource source{c.text ? nullptr : picture.data(), c.width, c.height, c.width, {}};
		if (c.text) {
			source.coverage = text.data();
			source.shades = shades;
		}
		for (int row = 0; row < 2; ++row) {
			for (int column = 0; column < 3; ++column) {
				source.matrix[row][column] = fixed.matrix[row][column];
			}
		}
		std::vector<uint8_t> coverage(size_t(kFrameWidth) * kFrameHeight);
		for (uint8_t &value : coverage) {
			value = uint8_t(random() % 3 == 0 ? 255 : random() % 256);
		}
		struct Blend {
			const char *what;
			bool replace;
			uint8_t opacity;
			bool covered;
		};
		for (const Blend &blend : {Blend{"in place", true, 255, false}, Blend{"over", false, 255, false},
					 Blend{"over at an opacity", false, 97, false}, Blend{"over under coverage", false, 255, true}}) {
			std::vector<uint32_t> ours = randomPixels(kFrameWidth * kFrameHeight, random);
			std::vector<uint32_t> expected = ours;
			const PixelBox box = c.box;
			const uint8_t *covered = coverage.data() + size_t(box.y0) * kFrameWidth + size_t(box.x0);
			// Drawn in two pieces, as two bands would draw it.
			const int split = (box.y0 + box.y1) / 2;
			for (const PixelBox piece : {PixelBox{box.x0, box.y0, box.x1, split}, PixelBox{box.x0, split, box.x1, box.y1}}) {
				const ResampleBlend how{blend.replace, blend.opacity,
						blend.covered ? covered + ptrdiff_t(piece.y0 - box.y0) * kFrameWidth : nullptr, kFrameWidth};
				resample({ours.data(), kFrameWidth, kFrameWidth, kFrameHeight}, source, piece, how);
			}

			pixman_image_t *image = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.width, c.height, const_cast<uint32_t *>(picture.data()),
					c.width * 4);
			pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
			pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
			pixman_image_set_transform(image, &fixed);
			uint32_t opacityPixel = blend.opacity;
			pixman_image_t *mask = nullptr;
			if (blend.covered) {
				mask = pixman_image_create_bits(PIXMAN_a8, kFrameWidth, kFrameHeight, reinterpret_cast<uint32_t *>(coverage.data()), kFrameWidth);
			} else if (blend.opacity != 255) {
				mask = pixman_image_create_bits(PIXMAN_a8, 1, 1, &opacityPixel, 4);
				pixman_image_set_repeat(mask, PIXMAN_REPEAT_NORMAL);
			}
			pixman_image_t *frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, expected.data(), kFrameWidth * 4);
			pixman_image_composite32(blend.replace ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, image, mask, frame, box.x0, box.y0, box.x0, box.y0,
					box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
			for (pixman_image_t *made : {image, mask, frame}) {
				if (made) {
					pixman_image_unref(made);
				}
			}
			int wrong = 0;
			for (size_t i = 0; i < ours.size(); ++i) {
				wrong += ours[i] != expected[i];
			}
			EXPECT_EQ(wrong, 0) << c.what << ", " << blend.what;
		}
	}
}

} // namespace
