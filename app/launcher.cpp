/*
 * Takes the program from its argument list to an exit status. Wrong arguments, help and version
 * return before anything is set up. After that the order matters: logging and seeds come first,
 * then the asset folder is found and checked, then the application object is made and the platform
 * started with it. With a window the platform's loop runs the game; a headless run takes its
 * status from its script, if it has one.
 */
#include "launcher.h"

#include "command_line.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "game/crowd.h"
#include "game_app.h"
#include "resource_directories.h"
#include "screens.h"
#include "script_runner.h"
#include "showcase_scene.h"
#include "ui/utils.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifndef ZEST_VERSION
#define ZEST_VERSION "0"
#endif
#ifndef ZEST_APP_ID
#define ZEST_APP_ID ""
#endif

namespace zest {
namespace {

// The fonts folder is the sign because it is searched in every size class. With the error code, a
// folder that cannot be looked at gives false instead of an exception.
bool looksLikeAssets(const std::filesystem::path &p_folder) {
	std::error_code error;
	return std::filesystem::is_directory(p_folder / "fonts", error);
}

// --assets, else the installed assets beside the program (../share/zestorama), else the
// assets of the build tree the program was built in.
std::filesystem::path findAssets(const std::filesystem::path &p_requested) {
	// Returned without a check, so that a mistyped folder is reported by assetFolderProblem and
	// not silently replaced by the installed assets.
	if (!p_requested.empty()) {
		return p_requested;
	}
	std::error_code error;
	const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
	if (!error) {
		// For a program at /usr/bin/zestorama the two parent steps give /usr, and the folder tried
		// is /usr/share/zestorama.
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

// Empty when p_root holds every folder the game searches, else what is wrong with it: any other
// folder (a typo, "/", a file) would start a game of placeholders with a line for each picture.
std::string assetFolderProblem(const std::filesystem::path &p_root, float p_frameHeight) {
	std::error_code error;
	const std::filesystem::file_status status = std::filesystem::status(p_root, error);
	if (status.type() == std::filesystem::file_type::not_found) {
		return "does not exist";
	}
	if (!std::filesystem::is_directory(status)) {
		// An error here means the status could not be read, for example for lack of permission;
		// without one, the path is something other than a folder.
		return error ? "cannot be looked at (" + error.message() + ")" : "is not a folder";
	}
	std::vector<std::string> missing;
	for (const std::string &folder : resourceDirectoriesFor(p_frameHeight)) {
		if (!std::filesystem::is_directory(p_root / folder, error)) {
			missing.push_back(folder);
		}
	}
	if (missing.empty()) {
		return {};
	}
	std::string list;
	for (size_t i = 0; i < missing.size(); ++i) {
		// With Large, fonts and Audio missing this gives "Large, fonts or Audio", so one message
		// names them all.
		list += (i == 0 ? "" : i + 1 == missing.size() ? " or " : ", ") + missing[i];
	}
	return "has no " + list + " folder";
}

} // namespace

AutomationHooks automationHooks() {
	AutomationHooks hooks;
	hooks.scenes["showcase"] = [] { return ShowcaseScene::createScene(); };
	// Names and factories come from the screen table, so a screen added there is open to scripts
	// without a change here.
	for (const ScreenEntry &entry : screenTable()) {
		hooks.scenes[entry.scriptName] = entry.make;
	}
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
	// Both random sources get the same seed, before the application object exists, so that nothing
	// drawn during start-up comes before the seeding.
	if (options.seed) {
		engine::random::seed(*options.seed);
		crowd::seed(*options.seed);
	}

	engine::PlatformOptions platformOptions;
	platformOptions.frameSize = options.frameSize;
	platformOptions.fullscreen = options.fullscreen;
	platformOptions.headless = options.headless;
	// The layouts are made for landscape; a portrait window gets a landscape stage in it.
	platformOptions.landscape = true;
	platformOptions.windowClass = ZEST_APP_ID;
	platformOptions.dataDirectory = options.dataDirectory;
	platformOptions.assetRoot = findAssets(options.assetRoot);
	engine::log::debug("launcher", "assets from ", platformOptions.assetRoot.string());
	// This is the window's height, not the stage's, but each size class names the same five
	// folders, so only their order in the message depends on it.
	if (const std::string problem = assetFolderProblem(platformOptions.assetRoot, options.frameSize.height);
			!problem.empty()) {
		engine::log::error("launcher", "the asset folder ", platformOptions.assetRoot, " ", problem,
				"; give --assets the game's asset folder");
		return 1;
	}

	// Also installs the screens, which must be there before launching finishes and the splash
	// screen is made. The application is owned here and lent to the platform, so both return paths
	// below shut the platform down while it still exists.
	std::unique_ptr<engine::Application> application = startUpEntry();
	engine::Platform &platform = engine::Platform::getInstance();
	if (!platform.start(platformOptions, *application)) {
		platform.shutdown();
		return 1;
	}
	int status = 0;
	if (options.headless) {
		// Without a script a headless run starts, shuts down and returns 0.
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
