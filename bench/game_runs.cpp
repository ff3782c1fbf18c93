/*
 * Brings the game up on a headless platform, composes the text scripts that fill its save and play
 * it, and reports which screen is showing. The script builders only join strings, so a caller can
 * chain them before runScript hands the text to the automation runner. Lines that set the save
 * come ahead of those that enter the game. The screen queries read the scene director's current
 * state and change nothing.
 */
#include "game_runs.h"

#include "app/game_app.h"
#include "app/launcher.h"
#include "ui/utils.h"
#include "engine/platform.h"
#include "engine/scene_director.h"
#include "game/game_scene.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace zest::bench {

using namespace engine;

std::unique_ptr<Application> startGame(Size p_size, const std::filesystem::path &p_data) {
	PlatformOptions options;
	options.headless = true;
	options.frameSize = p_size;
	options.assetRoot = ZEST_BUILD_ASSETS;
	options.dataDirectory = p_data;
	std::unique_ptr<Application> application = startUpEntry();
	if (!Platform::getInstance().start(options, *application)) {
		std::fprintf(stderr, "benchmark: the platform did not start\n");
		// The application is still alive here; it is destroyed only when the function returns,
		// after the platform has shut down.
		Platform::getInstance().shutdown();
		return nullptr;
	}
	return application;
}

std::string stockedSave() {
	// Money and price are both in cents, so 10000000 is 100,000.00. The recipe is written under
	// two sets of keys, which are kept equal here and in busySave.
	return "set ExistingGame int 1\nset day int 1\nset moneyCents double 10000000\nset price int 25\n"
		   "set recipeLemon int 6\nset recipeSugar int 8\nset recipeIce int 10\n"
		   "set currentRecipeLemon int 6\nset currentRecipeSugar int 8\nset currentRecipeIce int 10\n"
		   "set numLemons int 5000\nset numIce int 5000\nset numSugar int 5000\nset numCups int 5000\n"
		   "set numberOfIceHitsLeft int 1000\nset lemonadeCounter float 10\nset temperature int 80\n"
		   "set reputation int 100\nset playAudio int 1\n";
}

std::string busySave() {
	// The recipe keys repeat those of stockedSave, so these lines must follow it for 7 and 9 to
	// replace 6 and 8. lastDaysSave replaces the day in the same way.
	return stockedSave() +
			"set recipeLemon int 7\nset recipeSugar int 9\nset currentRecipeLemon int 7\nset currentRecipeSugar int 9\n"
			"set daysOfAd1 int 5\nset daysOfAd2 int 5\nset daysOfAd3 int 5\n";
}

std::string lastDaysSave() { return busySave() + "set day int 29\n" + bareFirstTree(); }

std::string bareFirstTree() { return "set isTree1Purchased bool true\n"; }

std::string intoTheSavedGame() { return "wait 1\ntap play\nwait 0.3\ntap old\nwait 1.6\n"; }

std::string everyPanel() {
	// The order matters: a tap needs its button on screen, so each panel is opened and given time
	// before its buttons are used. Each plus is paired with a minus, which leaves the recipe and
	// price as they were, and "no" declines to quit so that play goes on. The written waits add up
	// to 6.5 s.
	return "tap iceMine\nwait 0.5\ntap buyLowIce\nwait 0.3\n"
		   "tap stand\nwait 0.4\ntap lemonadeMenu\nwait 0.3\ntap plusLemons\ntap minusLemons\ntap plusCost\ntap minusCost\n"
		   "wait 0.2\ntap exitLemonadeMenu\n"
		   "tap lemon\nwait 0.4\ntap buyLemonTree2\nwait 1.1\ntap lemonTree1\nwait 0.3\ntap singleTree\nwait 0.5\n"
		   "tap lemon1T1\nwait 0.2\n"
		   "tap manage\nwait 0.4\ntap item\nwait 0.3\ntap buyCupLow\ntap exitItem\ntap ad\nwait 0.3\ntap exitAd\n"
		   "tap fountain\nwait 0.3\ntap buyDonationLow\ntap exitFountain\n"
		   "tap option\nwait 0.3\ntap exitOption\nkey back\nwait 0.3\ntap no\n"
		   "tap stand\nwait 0.4\n";
}

std::string recipeTappedUp() {
	return "tap stand\nwait 0.4\ntap lemonadeMenu\nwait 0.3\ntap plusLemons\ntap plusSugar\ntap exitLemonadeMenu\n";
}

std::string advertisementsBought() {
	return "tap manage\nwait 0.4\ntap ad\nwait 0.3\ntap flyer\ntap internet\ntap tv\ntap exitAd\nwait 0.3\ntap stand\nwait 0.4\n";
}

std::string seasonScript() {
	std::string script = stockedSave() + "scene game-continue\n" + recipeTappedUp();
	for (int day = 1; day <= 30; ++day) {
		// True on days 1, 6, 11, 16, 21 and 26. As an advertisement runs five days, each purchase
		// falls due just as the last one ends.
		if (day % 5 == 1) {
			script += advertisementsBought();
		}
		// Sixty seconds of day, then the last customers leave and the day-over panel fades in.
		script += "wait 67\n";
		if (day < 30) {
			script += "tap continue\n";
		}
	}
	// Day 30 ends the season: a three-second fade to its result.
	return script + "wait 4\n";
}

double simulatedSeconds(const std::string &p_script) {
	std::istringstream lines(p_script);
	std::string command;
	double frames = 0;
	while (lines >> command) {
		double value = 0;
		if ((command == "wait" || command == "frames") && lines >> value) {
			// A wait is rounded up to whole frames: 0.01 s is 0.6 of a frame and counts as 1. The
			// tiny subtraction stops a product that lands just above a whole number from adding a
			// frame.
			frames += command == "wait" ? std::ceil(value * 60 - 1e-9) : value;
		}
		// Drops the rest of the line, so that arguments of other commands are not read as
		// commands. A wait with an unreadable number leaves the stream failed, which ends the loop
		// with the frames counted so far.
		lines.ignore(1 << 20, '\n');
	}
	return frames / 60;
}

std::string sizeName(Size p_size) { return std::to_string(int(p_size.width)) + "x" + std::to_string(int(p_size.height)); }

bool runScript(const std::string &p_script, const std::string &p_name) {
	ScriptRunner runner(automationHooks());
	return runner.runText(p_script, p_name) == 0;
}

bool screenShown(int p_number, std::string_view p_name) {
	// A screen's number is set when it is built, a frame before the fade to it begins; its
	// layer's name in the running scene says that the fade is over.
	const SceneDirector &director = SceneDirector::getInstance();
	const Scene *running = director.getRunningScene();
	return !director.isTransitionRunning() && Utils::getSceneNumber() == p_number && running && running->getChildByName(p_name);
}

bool menuShown() { return screenShown(kMenuScene, "menu"); }

bool seasonResultShown() { return screenShown(kEndScene, "end"); }

GameScene *runningGame() {
	Scene *scene = SceneDirector::getInstance().getRunningScene();
	// The cast gives null both when no child has the tag and when the child is of another class.
	// The scene keeps the layer, so callers fetch the pointer again after a screen change.
	return scene ? dynamic_cast<GameScene *>(scene->getChildByTag(GameScene::kLayerTag)) : nullptr;
}

std::filesystem::path dataFolder(const std::string &p_name, bool p_tmpfs) {
	std::error_code error;
	const bool shm = p_tmpfs && std::filesystem::is_directory("/dev/shm", error);
	const std::filesystem::path folder =
			(shm ? std::filesystem::path("/dev/shm") : std::filesystem::path(ZEST_BENCH_WORK_DISK)) / ("zestorama-bench-" + p_name);
	// The path depends only on p_name and the chosen root, so a second call with the same name
	// wipes the first one's data. Errors go into the error code instead of being thrown, and the
	// path is returned either way.
	std::filesystem::remove_all(folder, error);
	std::filesystem::create_directories(folder, error);
	return folder;
}

} // namespace zest::bench
