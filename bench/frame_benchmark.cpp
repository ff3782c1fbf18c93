// Draws a scene like the busiest game screen (two full-screen gradients, 40 sprites, 20
// labels, 200 particles, a fading panel) at 1280 × 720 in SDL's software renderer, and
// prints two ratios measured in the same run:
//   frame time ÷ one full-frame memcpy              (target ≤ 8)
//   frame time ÷ a plain SDL loop issuing the same draw calls with the same textures (≤ 1.10)
#include "engine/action.h"
#include "engine/file_paths.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/particle_emitter.h"
#include "engine/platform.h"
#include "engine/scene_director.h"
#include "engine/sprite.h"
#include "ui/lemon_rain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct BusyScene : Application {
	bool applicationDidFinishLaunching() override {
		FilePaths::getInstance().setSearchPaths({"Medium", "Small", "Large", "fonts", "Audio"});
		RefPtr<Scene> scene = Scene::create();
		const float w = kWidth, h = kHeight;
		RefPtr<GradientLayer> sky = GradientLayer::create({203, 254, 255, 255}, {139, 222, 255, 255}, {0, -1});
		scene->addChild(sky);
		RefPtr<GradientLayer> ice = GradientLayer::create({203, 254, 255, 255}, {139, 222, 255, 255}, {0, -1});
		scene->addChild(ice);
		const char *pictures[] = {"Lemon.png", "Cup.png", "Sugar.png", "IcePile.png", "Stand.png", "Penguin.png", "Tree1.png",
				"Button2.png"};
		for (int i = 0; i < 40; ++i) {
			RefPtr<Sprite> sprite = Sprite::create(pictures[i % 8]);
			sprite->setHAuto(h / 10);
			sprite->setPosition(w * float(i % 10 + 0.5f) / 10, h * (0.2f + 0.15f * float(i / 10)));
			if (i % 4 == 0) {
				sprite->setRotation(float(i * 37 % 360)); // the lemons on the trees are turned
			}
			ice->addChild(sprite);
		}
		for (int i = 0; i < 20; ++i) {
			RefPtr<Label> label = Label::create("$" + std::to_string(i * 137) + ".00", "HoboStd.otf", h / 20);
			label->setTextColor({255, 255, 0, 255});
			label->enableOutline({255, 170, 5, 255}, 3);
			label->setPosition(w * float(i % 5 + 0.5f) / 5, h * (0.85f + 0.03f * float(i / 5)));
			ice->addChild(label);
		}
		ParticleSettings rain = zest::lemonRainSettings(w);
		rain.emissionRate = 1000; // fills both pools at once: 200 particles
		for (float x : {0.25f, 0.75f}) {
			RefPtr<ParticleEmitter> emitter = ParticleEmitter::create(rain);
			emitter->setPosition(x * w, h);
			ice->addChild(emitter);
		}
		RefPtr<ColorLayer> panel = ColorLayer::create({255, 255, 255, 200});
		panel->setScale(0.6f);
		panel->runAction(Sequence::create({FadeTo::create(1000.0, 0)}));
		ice->addChild(panel);
		SceneDirector::getInstance().runWithScene(scene);
		return true;
	}
	void applicationDidEnterBackground() override {}
	void applicationWillEnterForeground() override {}
};

double median(std::vector<double> p_values) {
	std::sort(p_values.begin(), p_values.end());
	return p_values[p_values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point p_start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
}

} // namespace

int main(int p_argc, char **p_argv) {
	int frames = 120;
	if (p_argc > 1) {
		frames = std::max(10, std::atoi(p_argv[1]));
	}
	BusyScene application;
	PlatformOptions options;
	options.headless = true;
	options.frameSize = {kWidth, kHeight};
	options.assetRoot = ZEST_BUILD_ASSETS;
	options.dataDirectory = std::filesystem::temp_directory_path() / "zestorama-bench";
	Platform &platform = Platform::getInstance();
	if (!platform.start(options, application)) {
		std::fprintf(stderr, "frame_benchmark: the platform did not start\n");
		return 1;
	}
	// Let the particle pools fill, and let every picture reach the device and its caches.
	for (int i = 0; i < 30; ++i) {
		platform.stepFrame(1.0f / 60.0f);
		platform.renderFrame();
	}

	// The same frames twice: once through the engine (recording the SDL calls it makes), once
	// as a plain loop of those SDL calls. Rounds alternate, and the medians are compared, so a
	// busy machine disturbs both sides alike.
	constexpr int kRounds = 7;
	std::vector<double> oursRounds, plainRounds;
	for (int round = 0; round < kRounds; ++round) {
		platform.startRecordingDrawCalls();
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < frames; ++i) {
			platform.stepFrame(1.0f / 60.0f);
			platform.renderFrame();
		}
		oursRounds.push_back(secondsSince(start) / frames);
		plainRounds.push_back(platform.replayRecordedDrawCalls() / frames);
	}
	const double ours = median(oursRounds);
	const double plain = median(plainRounds);

	std::vector<unsigned char> source(size_t(kWidth) * kHeight * 4, 7);
	std::vector<unsigned char> target(source.size());
	const int copies = frames * 4;
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < copies; ++i) {
		source[size_t(i) % source.size()] = static_cast<unsigned char>(i);
		std::memcpy(target.data(), source.data(), source.size());
	}
	const double copy = secondsSince(start) / copies;
	volatile unsigned char sink = target[size_t(copies) % target.size()];
	(void)sink;

	std::printf("frame %.3f ms, plain SDL replay %.3f ms, full-frame memcpy %.3f ms (medians of %d rounds of %d frames at %dx%d)\n",
			ours * 1e3, plain * 1e3, copy * 1e3, kRounds, frames, kWidth, kHeight);
	std::printf("frame / memcpy    = %.2f (target <= 8)\n", ours / copy);
	std::printf("frame / plain SDL = %.3f (target <= 1.10)\n", ours / plain);
	platform.shutdown();
	return 0;
}
