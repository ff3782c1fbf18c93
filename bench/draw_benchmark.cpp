// Draw figures, on the same recorded frames of the game's own screens (bench_scenes.h) at
// 1280 × 720, 1920 × 1080 and 2560 × 1080 (the 1920 × 1080 stage with its background carried
// across the margins beside it), drawn by our software renderer:
//   frame time ÷ one full-frame memcpy                                    (target <= 8)
//   frame time ÷ SDL's software renderer drawing the same calls           (target <= 0.25)
//   the slowest frame after the first, starting with empty caches         (target <= 16.7 ms)
//   allocations of the malloc family per steady drawn frame               (target 0)
// and, for the menu, how many cached copies its rain adds from the second to the tenth second
// (target <= 120, half of what the old software path added).
// Each ratio compares medians of rounds that alternate between the sides, so that a busy
// machine slows them alike. Figures go to stdout, one a line; details go to stderr.
#include "bench_scenes.h"
#include "figures.h"
#include "game_runs.h"
#include "recorded_frames.h"
#include "support/allocation_counter.h"

#include "engine/offscreen_canvas.h"
#include "engine/platform.h"
#include "engine/scene_director.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using zest::bench::BenchScene;
using zest::bench::RecordedFrames;
using zest::bench::figure;
using zest::bench::median;
using zest::bench::Options;
using zest::bench::secondsSince;

namespace {

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr float kFrame = 1.0f / 60.0f;

void drawRecorded(const RecordedFrames &p_frames, int p_frame, OffscreenCanvas &p_canvas) {
	p_frames.replay(p_frame, p_canvas.beginFrame(kBlack));
	p_canvas.endFrame();
}

// Seconds per frame to draw every recorded frame once.
double timeFrames(const RecordedFrames &p_frames, OffscreenCanvas &p_canvas) {
	const auto start = std::chrono::steady_clock::now();
	for (int f = 0; f < p_frames.frameCount(); ++f) {
		drawRecorded(p_frames, f, p_canvas);
	}
	return secondsSince(start) / p_frames.frameCount();
}

// Seconds per full-frame memcpy, as many copies as there are frames.
double timeCopies(std::vector<uint32_t> &r_from, std::vector<uint32_t> &r_to, int p_copies) {
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < p_copies; ++i) {
		r_from[size_t(i) % r_from.size()] = uint32_t(i);
		std::memcpy(r_to.data(), r_from.data(), r_from.size() * sizeof(uint32_t));
	}
	const double seconds = secondsSince(start) / p_copies;
	volatile uint32_t sink = r_to[size_t(p_copies) % r_to.size()];
	(void)sink;
	return seconds;
}

bool measure(const BenchScene &p_scene, Size p_size, const Options &p_options) {
	const int width = int(p_size.width), height = int(p_size.height);
	const std::string name = "draw." + p_scene.name + "." + std::to_string(width) + "x" + std::to_string(height);
	Platform &platform = Platform::getInstance();
	std::unique_ptr<Application> game = zest::bench::startGame(p_size, zest::bench::dataFolder("draw", true));
	if (!game || !p_scene.show(p_scene.settleFrames)) {
		platform.shutdown();
		return false;
	}
	for (int i = 0; i < p_scene.settleFrames; ++i) {
		platform.stepFrame(kFrame);
	}
	RecordedFrames frames(p_size);
	for (int i = 0; i < p_options.frames; ++i) {
		platform.stepFrame(kFrame);
		frames.beginFrame();
		SceneDirector::getInstance().drawFrame(frames);
	}

	auto ours = OffscreenCanvas::create(width, height, OffscreenCanvas::Renderer::Software);
	auto sdl = OffscreenCanvas::create(width, height, OffscreenCanvas::Renderer::SdlSoftware);
	if (!ours || !sdl) {
		std::fprintf(stderr, "draw_benchmark: no canvas of %dx%d\n", width, height);
		return false;
	}
	std::vector<uint32_t> from(size_t(width) * size_t(height), 7), to(from.size());
	timeFrames(frames, *ours);
	timeFrames(frames, *sdl);
	std::vector<double> oursRounds, sdlRounds, copyRounds;
	for (int round = 0; round < p_options.rounds; ++round) {
		oursRounds.push_back(timeFrames(frames, *ours));
		sdlRounds.push_back(timeFrames(frames, *sdl));
		copyRounds.push_back(timeCopies(from, to, p_options.frames));
	}
	const double ourFrame = median(oursRounds), sdlFrame = median(sdlRounds), copy = median(copyRounds);

	zest::testing::startCountingAllocations();
	timeFrames(frames, *ours);
	const double allocations = double(zest::testing::stopCountingAllocations()) / p_options.frames;

	// With empty caches the first frame makes every premultiplied picture; the frames after it
	// must not stall while copies of steady transforms are made.
	std::vector<double> slowest;
	int slowestFrame = 0;
	for (int run = 0; run < 3; ++run) {
		auto fresh = OffscreenCanvas::create(width, height, OffscreenCanvas::Renderer::Software);
		double worst = 0;
		for (int f = 0; f < frames.frameCount(); ++f) {
			const auto start = std::chrono::steady_clock::now();
			drawRecorded(frames, f, *fresh);
			const double seconds = secondsSince(start);
			if (f > 0 && seconds > worst) {
				worst = seconds;
				slowestFrame = f;
			}
		}
		slowest.push_back(worst);
	}

	std::fprintf(stderr, "%s: frame %.3f ms, SDL's software renderer %.3f ms, memcpy %.3f ms (medians of %d rounds of %d frames); slowest after the first: frame %d of the last run\n",
			name.c_str(), ourFrame * 1e3, sdlFrame * 1e3, copy * 1e3, p_options.rounds, p_options.frames, slowestFrame);
	figure(name + ".frame_per_memcpy", ourFrame / copy, "", "<=", 8);
	figure(name + ".frame_per_sdl_software", ourFrame / sdlFrame, "", "<=", 0.25);
	figure(name + ".slowest_frame_after_first", median(slowest) * 1e3, "ms", "<=", 16.7);
	figure(name + ".allocations_per_steady_frame", allocations, "", "<=", 0);

	if (p_scene.name == "menu") {
		// The rain live for ten seconds: lemons below the frame must not make copies.
		auto live = OffscreenCanvas::create(width, height, OffscreenCanvas::Renderer::Software);
		size_t atSecond = 0;
		for (int f = 1; f <= 600; ++f) {
			platform.stepFrame(kFrame);
			SceneDirector::getInstance().drawFrame(live->beginFrame(kBlack));
			live->endFrame();
			if (f == 60) {
				atSecond = live->cachedCopies();
			}
		}
		std::fprintf(stderr, "%s: %zu cached copies after 60 live frames, %zu after 600\n", name.c_str(), atSecond,
				live->cachedCopies());
		figure(name + ".cached_copies_added_in_540_frames", double(live->cachedCopies()) - double(atSecond), "", "<=", 120);
	}
	platform.shutdown();
	return true;
}

} // namespace

int main(int p_argc, char **p_argv) {
	const Options options = zest::bench::parseOptions(p_argc, p_argv);
	bool ok = true;
	for (Size size : {Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}}) {
		for (const BenchScene &scene : zest::bench::benchScenes()) {
			ok = measure(scene, size, options) && ok;
		}
	}
	return ok ? 0 : 1;
}
