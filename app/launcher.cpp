#include "launcher.h"

#include "command_line.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "script_runner.h"
#include "game/game_scene.h"
#include "scenes/credit_scene.h"
#include "scenes/end_scene.h"
#include "scenes/hello_world.h"
#include "scenes/score_scene.h"
#include "scenes/splash.h"
#include "tutorial/tutorial_scene.h"
#include "game_app.h"
#include "showcase_scene.h"
#include "utils.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#ifndef ZEST_VERSION
#define ZEST_VERSION "0"
#endif
#ifndef ZEST_APP_ID
#define ZEST_APP_ID ""
#endif

namespace zest {
namespace {

bool looksLikeAssets(const std::filesystem::path &p_folder) {
	std::error_code error;
	return std::filesystem::is_directory(p_folder / "fonts", error);
}

// --assets, else the installed assets beside the program (../share/zestorama), else the
// assets of the build tree the program was built in.
std::filesystem::path findAssets(const std::filesystem::path &p_requested) {
	if (!p_requested.empty()) {
		return p_requested;
	}
	std::error_code error;
	const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
	if (!error) {
		const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "zestorama";
		if (looksLikeAssets(installed)) {
			return installed;
		}
	}
#ifdef ZEST_BUILD_ASSETS
	if (looksLikeAssets(ZEST_BUILD_ASSETS)) {
		return ZEST_BUILD_ASSETS;
	}
#endif
	return "assets";
}

} // namespace

AutomationHooks automationHooks() {
	AutomationHooks hooks;
	hooks.scenes["showcase"] = [] { return ShowcaseScene::createScene(); };
	hooks.scenes["splash"] = [] { return Splash::createScene(); };
	hooks.scenes["menu"] = [] { return HelloWorld::createScene(); };
	hooks.scenes["end"] = [] { return EndScene::createScene(); };
	hooks.scenes["scores"] = [] { return ScoreScene::createScene(); };
	hooks.scenes["credits"] = [] { return CreditScene::createScene(); };
	hooks.scenes["tutorial"] = [] { return TutorialScene::createScene(); };
	hooks.scenes["game-new"] = [] { return GameScene::createScene(true); };
	hooks.scenes["game-continue"] = [] { return GameScene::createScene(false); };
	hooks.sceneNumber = [] { return Utils::getSceneNumber(); };
	return hooks;
}

int runLauncher(const std::vector<std::string> &p_arguments) {
	const ParseResult parsed = parseCommandLine(p_arguments);
	if (!parsed.options) {
		std::cerr << "zestorama: " << parsed.error << "\n" << usageText();
		return 2;
	}
	const CommandLine &options = *parsed.options;
	if (options.help) {
		std::cout << helpText();
		return 0;
	}
	if (options.version) {
		std::cout << "zestorama " << ZEST_VERSION << "\n";
		return 0;
	}
	engine::setDebugLogging(options.verbose);
	if (options.seed) {
		engine::random::seed(*options.seed);
	}

	engine::PlatformOptions platformOptions;
	platformOptions.frameSize = options.frameSize;
	platformOptions.fullscreen = options.fullscreen;
	platformOptions.headless = options.headless;
	platformOptions.windowClass = ZEST_APP_ID;
	platformOptions.dataDirectory = options.dataDirectory;
	platformOptions.assetRoot = findAssets(options.assetRoot);
	engine::log::debug("launcher", "assets from ", platformOptions.assetRoot.string());

	std::unique_ptr<engine::Application> application = startUpEntry();
	engine::Platform &platform = engine::Platform::getInstance();
	if (!platform.start(platformOptions, *application)) {
		platform.shutdown();
		return 1;
	}
	int status = 0;
	if (options.headless) {
		if (!options.script.empty()) {
			ScriptRunner runner(automationHooks());
			status = runner.runFile(options.script);
		}
	} else {
		platform.run();
	}
	platform.shutdown();
	return status;
}

} // namespace zest
