// Test fixture for engine tests: a fresh director with a 480 × 320 visible size, assets from
// tests/engine/fixtures (pictures) and two text fonts found through fontconfig (DejaVu Sans and
// its bold, or the game's own font under their names), a seeded random source,
// helpers that step frames and inject touches and keys, and a log capture that keeps
// expected warnings off the console.
#pragma once

#include "engine/file_paths.h"
#include "engine/input_dispatcher.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/scene_director.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"

#include "support/built_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace engine::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
	void SetUp() override {
		SceneDirector::getInstance().reset();
		SceneDirector::getInstance().setVisibleSize({480, 320});
		FilePaths::getInstance().setAssetRoot(assetRoot());
		FilePaths::getInstance().setSearchPaths({"pictures", "fonts"});
		TextureCache::getInstance().removeAll();
		random::seed(1);
		previousSink_ = setLogSink([this](LogLevel p_level, std::string_view p_tag, std::string_view p_message) {
			logs.push_back(std::string(logLevelName(p_level)) + " " + std::string(p_tag) + ": " + std::string(p_message));
		});
	}

	void TearDown() override {
		SceneDirector::getInstance().reset();
		setLogSink(std::move(previousSink_));
	}

	// A directory with "pictures" (the committed fixtures) and "fonts" ("DejaVuSans.ttf" and
	// "DejaVuSans-Bold.ttf").
	static std::filesystem::path assetRoot() {
		static const std::filesystem::path root = [] {
			namespace fs = std::filesystem;
			const fs::path dir = ZEST_TEST_ASSET_ROOT;
			std::error_code ignored;
			// An older build linked the whole font folder here.
			if (fs::is_symlink(dir / "fonts", ignored)) {
				fs::remove(dir / "fonts", ignored);
			}
			fs::create_directories(dir / "fonts", ignored);
			linkTo(ZEST_TEST_FIXTURES "/pictures", dir / "pictures");
			linkTo(ZEST_TEST_FONT, dir / "fonts" / "DejaVuSans.ttf");
			linkTo(ZEST_TEST_BOLD_FONT, dir / "fonts" / "DejaVuSans-Bold.ttf");
			return dir;
		}();
		return root;
	}

	// Makes p_link point at p_target. Test programs run at once and share the folder: a link that
	// points elsewhere (a reconfigured build) is replaced by a rename, so it is never missing.
	static void linkTo(const std::filesystem::path &p_target, const std::filesystem::path &p_link) {
		namespace fs = std::filesystem;
		std::error_code error;
		if (fs::read_symlink(p_link, error) == p_target) {
			return;
		}
		const fs::path fresh = p_link.string() + "." + std::to_string(::getpid());
		fs::remove(fresh, error);
		fs::create_symlink(p_target, fresh, error);
		fs::rename(fresh, p_link, error);
	}

	// A headless platform of 480 × 320 on the test assets, with an empty data folder of this
	// test's own: tests run at once, and a data folder takes one game at a time.
	static PlatformOptions platformOptions() {
		PlatformOptions options;
		options.headless = true;
		options.frameSize = {480, 320};
		options.assetRoot = assetRoot();
		const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
		options.dataDirectory = std::filesystem::path(ZEST_TEST_ASSET_ROOT) /
				("data-" + std::string(test->test_suite_name()) + "." + test->name());
		std::filesystem::remove_all(options.dataDirectory);
		return options;
	}

	SceneDirector &director() { return SceneDirector::getInstance(); }

	RefPtr<Scene> runNewScene() {
		RefPtr<Scene> scene = Scene::create();
		director().runWithScene(scene);
		return scene;
	}

	void frames(int p_count, float p_dt = kFrame) {
		for (int i = 0; i < p_count; ++i) {
			director().runFrame(p_dt, nullptr);
		}
	}

	void tap(Vec2 p_point) {
		director().input().touchDown(p_point);
		director().input().touchUp(p_point);
	}

	size_t countLogs(std::string_view p_fragment) const {
		size_t n = 0;
		for (const auto &line : logs) {
			n += line.find(p_fragment) != std::string::npos;
		}
		return n;
	}

	std::vector<std::string> logs;

private:
	LogSink previousSink_;
};

} // namespace engine::testing
