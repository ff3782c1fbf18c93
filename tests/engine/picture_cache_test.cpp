// The software renderer's copies cache: when a transform that comes back frame after frame is
// noticed, so that its copy gets made, and how unused copies are let go.
#include "pixman_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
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
