// Drawing tests: a headless platform that runs one scene built by the test and draws it with
// our software renderer; pixels read back with the origin at the bottom-left, as the game sees
// them; and a measure of how far one renderer's frame is from another's.
#pragma once

#include "engine_fixture.h"

#include "engine/application.h"
#include "engine/offscreen_canvas.h"
#include "engine/platform.h"

#include <cstdlib>
#include <functional>

namespace engine::testing {

struct SceneBuilder : Application {
	std::function<void(Scene &)> build;
	bool applicationDidFinishLaunching() override {
		FilePaths::getInstance().setSearchPaths({"pictures", "fonts"});
		RefPtr<Scene> scene = Scene::create();
		build(*scene);
		SceneDirector::getInstance().runWithScene(scene);
		return true;
	}
	void applicationDidEnterBackground() override {}
	void applicationWillEnterForeground() override {}
};

class DrawingTest : public EngineTest {
protected:
	void start(std::function<void(Scene &)> p_build, Size p_frame = {480, 320}) {
		application.build = std::move(p_build);
		PlatformOptions options = platformOptions();
		options.frameSize = p_frame;
		ASSERT_TRUE(Platform::getInstance().start(options, application));
	}
	void TearDown() override {
		Platform::getInstance().shutdown();
		EngineTest::TearDown();
	}
	void capture() { ASSERT_TRUE(Platform::getInstance().capturePixels(pixels, width, height)); }
	// Screen point with the origin at the bottom-left, as the game sees it.
	Color4B at(int p_x, int p_y) const { return pixels[size_t((height - 1 - p_y) * width + p_x)]; }
	static bool near(Color4B p_a, Color4B p_b, int p_tolerance = 12) {
		return std::abs(p_a.r - p_b.r) <= p_tolerance && std::abs(p_a.g - p_b.g) <= p_tolerance &&
				std::abs(p_a.b - p_b.b) <= p_tolerance;
	}
	int countNear(Rect p_area, Color4B p_color, int p_tolerance = 40) const {
		int n = 0;
		for (int y = int(p_area.origin.y); y < int(p_area.origin.y + p_area.size.height); ++y) {
			for (int x = int(p_area.origin.x); x < int(p_area.origin.x + p_area.size.width); ++x) {
				n += near(at(x, y), p_color, p_tolerance);
			}
		}
		return n;
	}

	SceneBuilder application;
	std::vector<Color4B> pixels;
	int width = 0, height = 0;
};

// How far our frame is from SDL's: per pixel, the largest difference of one channel, both
// at the same place and to the closest of SDL's pixels at most one pixel away (the two place
// a picture's edge to within a pixel of each other).
struct Mismatch {
	int worstNearby = 0;
	int pixels = 0;
	int within8 = 0;
};

inline Mismatch compare(const OffscreenCanvas &p_ours, const OffscreenCanvas &p_sdl) {
	auto difference = [](uint32_t p_a, uint32_t p_b) {
		int worst = 0;
		for (int shift = 0; shift < 24; shift += 8) {
			worst = std::max(worst, std::abs(int((p_a >> shift) & 0xFF) - int((p_b >> shift) & 0xFF)));
		}
		return worst;
	};
	Mismatch mismatch;
	const int w = p_ours.width(), h = p_ours.height();
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			const uint32_t ours = p_ours.row(y)[x];
			int nearby = 255;
			for (int dy = std::max(0, y - 1); dy <= std::min(h - 1, y + 1); ++dy) {
				for (int dx = std::max(0, x - 1); dx <= std::min(w - 1, x + 1); ++dx) {
					nearby = std::min(nearby, difference(ours, p_sdl.row(dy)[dx]));
				}
			}
			mismatch.worstNearby = std::max(mismatch.worstNearby, nearby);
			mismatch.within8 += difference(ours, p_sdl.row(y)[x]) <= 8;
			++mismatch.pixels;
		}
	}
	return mismatch;
}

} // namespace engine::testing
