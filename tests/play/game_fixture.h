// Runs the real game in this process: the built assets, a private data folder, recorded sound and
// advertisements, a seeded random source, and the director stepped frame by frame. For tests that
// must look inside every frame (allocations, invariants) rather than through scripts.
#pragma once

#include "app/resource_directories.h"
#include "app/screens.h"
#include "engine/ad_service.h"
#include "engine/audio_player.h"
#include "engine/file_paths.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "engine/texture_cache.h"
#include "game/game_scene.h"
#include "support/built_assets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace zest::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

class GameFixture : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(builtAsset("fonts/HoboStd.ttf"));
		const std::filesystem::path assets = builtAssets();
		installScreens();
		engine::SceneDirector &director = engine::SceneDirector::getInstance();
		director.reset();
		director.setVisibleSize({1280, 720});
		engine::FilePaths::getInstance().setAssetRoot(assets);
		engine::FilePaths::getInstance().setSearchPaths(resourceDirectoriesFor(720));
		const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
		// With the process's id: other builds and checkouts on this machine run the same tests.
		folder_ = std::filesystem::temp_directory_path() / ("zest-play-" + std::string(info->test_suite_name()) + "." +
																   info->name() + "." + std::to_string(::getpid()));
		std::filesystem::remove_all(folder_);
		engine::KeyValueStore::getInstance().open(folder_);
		engine::KeyValueStore::getInstance().clear();
		engine::AudioPlayer::getInstance().start(engine::AudioPlayer::Output::Record);
		engine::AdService::getInstance().reset();
		engine::random::seed(11);
		previousSink_ = engine::setLogSink([this](engine::LogLevel p_level, std::string_view p_tag, std::string_view p_text) {
			if (p_level >= engine::LogLevel::Warning) {
				warnings.push_back(std::string(p_tag) + ": " + std::string(p_text));
			}
		});
	}

	void TearDown() override {
		if (!expectWarnings) {
			for (const std::string &line : warnings) {
				ADD_FAILURE() << "unexpected log line: " << line;
			}
		}
		engine::SceneDirector::getInstance().reset();
		engine::KeyValueStore::getInstance().clear();
		engine::KeyValueStore::getInstance().flush();
		engine::AudioPlayer::getInstance().shutdown();
		engine::setLogSink(std::move(previousSink_));
		std::error_code ignored;
		std::filesystem::remove_all(folder_, ignored);
	}

	engine::KeyValueStore &store() { return engine::KeyValueStore::getInstance(); }
	engine::SceneDirector &director() { return engine::SceneDirector::getInstance(); }

	// Runs a new game screen (or the saved one) and returns it.
	GameScene *startGame(bool p_newGame) {
		engine::RefPtr<engine::Scene> scene = GameScene::createScene(p_newGame);
		if (director().getRunningScene()) {
			director().replaceSceneNow(scene);
		} else {
			director().runWithScene(scene);
		}
		return runningGame();
	}
	// The game screen if it is the running scene's screen, else null (menus, fades).
	GameScene *runningGame() {
		engine::Scene *scene = director().getRunningScene();
		return scene ? dynamic_cast<GameScene *>(scene->getChildByTag(GameScene::kLayerTag)) : nullptr;
	}
	void frames(int p_count, float p_dt = kFrame) {
		for (int i = 0; i < p_count && !director().isEnding(); ++i) {
			director().runFrame(p_dt, nullptr);
		}
	}

	// Warnings and errors logged during the test; they fail it unless expectWarnings is set.
	std::vector<std::string> warnings;
	bool expectWarnings = false;
	const std::filesystem::path &dataFolder() const { return folder_; }

private:
	std::filesystem::path folder_;
	engine::LogSink previousSink_;
};

} // namespace zest::testing
