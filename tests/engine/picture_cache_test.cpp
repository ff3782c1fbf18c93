// The software renderer's copies cache: when a transform that comes back frame after frame is
// noticed, so that its copy gets made.
#include "pixman_picture_cache.h"

#include <gtest/gtest.h>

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

} // namespace
