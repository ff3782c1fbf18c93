// The software renderer's copies cache: when a transform that comes back frame after frame is
// noticed, so that its copy gets made, and how unused copies are let go.
#include "pixman_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::backend::PictureCache;

TEST(PictureCacheTest, PicturesWantedFrameAfterFrameAreSeenAgainEvenWhereTheirKeysShareAPlace) {
	// Two copies of one picture under maps whose keys fall in one place of the sightings table.
	const engine::Rect source{{0, 0}, {64, 64}};
	const auto key = [&](float p_scale) {
		const float map[4] = {p_scale, 0, 0, p_scale};
		return PictureCache::copyKey(7, source, map, {255, 255, 255});
	};
	const size_t place = engine::backend::CopyKeyHash()(key(1.5f)) % 1024;
	std::vector<PictureCache::Key> sharing;
	for (int step = 1; sharing.empty() && step < 1000000; ++step) {
		const PictureCache::Key other = key(1.5f + float(step) / 4096);
		if (engine::backend::CopyKeyHash()(other) % 1024 == place) {
			sharing.push_back(other);
		}
	}
	ASSERT_EQ(sharing.size(), 1u);
	PictureCache cache;
	const PictureCache::Key wanted[2] = {key(1.5f), sharing[0]};
	for (int frame = 0; frame < 4; ++frame) {
		for (const PictureCache::Key &each : wanted) {
			EXPECT_EQ(cache.seenLastFrame(each), frame > 0) << frame;
		}
		cache.endFrame();
	}
}

TEST(PictureCacheTest, UnusedLargeCopiesAreLetGoOneAFrameAndSmallOnesAllAtOnce) {
	PictureCache cache;
	const engine::Rect source{{0, 0}, {64, 64}};
	for (int i = 0; i < 6; ++i) {
		// Three of 4 MB, three of 16 KB.
		const int side = i < 3 ? 1024 : 64;
		const float map[4] = {float(i + 1), 0, 0, 1};
		PictureCache::Picture picture = cache.makePicture(side, side);
		ASSERT_NE(picture.pixels, nullptr);
		cache.insert(PictureCache::copyKey(9, source, map, {255, 255, 255}), picture);
	}
	std::vector<size_t> sizes;
	int first = -1, last = -1;
	for (int frame = 0; frame < 400 && cache.size() > 0; ++frame) {
		const size_t before = cache.size();
		cache.endFrame();
		if (cache.size() != before) {
			sizes.push_back(cache.size());
			first = first < 0 ? frame : first;
			last = frame;
		}
	}
	// The small ones go with the first large one; the other two follow on the next frames.
	EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 0}));
	EXPECT_EQ(last - first, 2);
}

// A picture's block holds it (a block too small would be written past) and wastes at most a
// fifth of itself, and the budget counts what the blocks hold.
TEST(PictureCacheTest, BlocksHoldTheirPicturesWithLittleToSpareAndTheBudgetCountsThem) {
	for (size_t bytes : {size_t(1), size_t(64), size_t(65), size_t(80), size_t(81), size_t(127), size_t(128), size_t(129),
				 size_t(1000), size_t(4096), size_t(4097), size_t(300000), size_t(1) << 20}) {
		SCOPED_TRACE(bytes);
		const size_t holds = PictureCache::classBytes(PictureCache::blockClass(bytes));
		EXPECT_GE(holds, bytes);
		EXPECT_LE(holds, std::max<size_t>(64, bytes + bytes / 4));
		if (PictureCache::blockClass(bytes) > 0) {
			EXPECT_LT(PictureCache::classBytes(PictureCache::blockClass(bytes) - 1), bytes) << "the smallest class that holds it";
		}
	}
	PictureCache cache;
	PictureCache::Picture picture = cache.makePicture(100, 70); // 28,000 bytes in a block of 28,672
	ASSERT_NE(picture.pixels, nullptr);
	EXPECT_EQ(picture.bytes, PictureCache::classBytes(PictureCache::blockClass(28000)));
	cache.insert(PictureCache::baseKey(3, {255, 255, 255}), picture);
	EXPECT_EQ(cache.bytes(), picture.bytes);
}

// A passing picture (text's colours, made for its copies) goes at the end of the first frame
// that does not use it; the others wait for the sweep.
TEST(PictureCacheTest, APassingPictureGoesAtTheEndOfTheFirstFrameThatDidNotUseIt) {
	PictureCache cache;
	const PictureCache::Key passing = PictureCache::baseKey(1, {255, 255, 255});
	const PictureCache::Key lasting = PictureCache::baseKey(2, {255, 255, 255});
	for (const PictureCache::Key &key : {passing, lasting}) {
		PictureCache::Picture picture = cache.makePicture(16, 16);
		ASSERT_NE(picture.pixels, nullptr);
		picture.passing = key == passing;
		cache.insert(key, picture);
	}
	cache.endFrame();
	EXPECT_NE(cache.find(passing), nullptr) << "used in the frame that made it";
	cache.endFrame();
	EXPECT_NE(cache.find(lasting), nullptr);
	cache.endFrame();
	EXPECT_EQ(cache.find(passing), nullptr);
	EXPECT_NE(cache.find(lasting), nullptr);
	EXPECT_EQ(cache.bytes(), cache.find(lasting)->bytes);
}

} // namespace

// A turned copy kept as its rows' visible pixels blends exactly as the whole picture does,
// through every clip and at any opacity, and holds little more than those pixels.
TEST(PictureCacheTest, APackedPictureBlendsAsTheWholeOneAndHoldsOnlyItsRows) {
	using namespace engine::backend;
	// A limb turned a third of the way round: a band across its box, soft at its edges; an empty
	// row, and rows that reach the box's sides.
	constexpr int kWidth = 120, kHeight = 90;
	std::vector<uint32_t> whole(size_t(kWidth) * kHeight, 0);
	for (int y = 0; y < kHeight; ++y) {
		if (y == 40) {
			continue;
		}
		for (int x = 0; x < kWidth; ++x) {
			const float across = float(x) - 1.2f * float(y) + 20;
			if (across > -14 && across < 14) {
				const uint32_t a = std::abs(across) > 11 ? uint32_t(x * 7 + y * 3) % 256 : 255;
				whole[size_t(y) * kWidth + size_t(x)] = a << 24 | (a / 2) << 16 | (a / 3) << 8 | (a * (x % 5)) / 4;
			}
		}
	}
	PictureCache cache;
	const PictureCache::Picture packed = cache.packPicture(whole.data(), kWidth, kHeight);
	ASSERT_NE(packed.pixels, nullptr);
	EXPECT_LT(packed.pixelCapacity, whole.size() * sizeof(uint32_t) * 2 / 5);
	PixelRun *runs = findRuns(whole.data(), kWidth, kHeight, false);
	ASSERT_NE(runs, nullptr);
	constexpr int kFrameWidth = 160, kFrameHeight = 120;
	struct Case {
		int x, y;
		PixelBox clip;
		uint8_t opacity;
	};
	const Case cases[] = {
			{20, 15, {0, 0, kFrameWidth, kFrameHeight}, 255},  // inside
			{20, 15, {0, 0, kFrameWidth, kFrameHeight}, 90},   // faded
			{-30, -20, {0, 0, kFrameWidth, kFrameHeight}, 255}, // over the top-left corner
			{70, 50, {0, 0, kFrameWidth, kFrameHeight}, 255},  // over the bottom-right corner
			{20, 15, {47, 30, 61, 80}, 255},                   // clipped through the band's middle
			{20, 15, {23, 10, 29, 100}, 200},                  // a clip narrower than a vector
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " opacity " + std::to_string(c.opacity));
		std::vector<uint32_t> fromPacked(size_t(kFrameWidth) * kFrameHeight);
		for (size_t i = 0; i < fromPacked.size(); ++i) {
			fromPacked[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
		}
		std::vector<uint32_t> fromWhole = fromPacked;
		const BlitTarget into{fromPacked.data(), kFrameWidth, kFrameWidth, kFrameHeight};
		blendOver(into, {packed.pixels, kWidth, kHeight, packed.runs, packed.rowOffsets}, c.x, c.y, 0, c.clip, c.opacity);
		blendOver({fromWhole.data(), kFrameWidth, kFrameWidth, kFrameHeight}, {whole.data(), kWidth, kHeight, runs}, c.x, c.y, 0, c.clip,
				c.opacity);
		EXPECT_EQ(fromPacked, fromWhole);
	}
	std::free(runs);
	cache.insert(PictureCache::baseKey(5, {255, 255, 255}), packed);
	EXPECT_EQ(cache.bytes(), packed.pixelCapacity + packed.runsCapacity);
}
