/*
 * Ties each screen to its script name and its factory in one table. The game's own screen changes,
 * through installScreens, and the scripts, through screenTable, both draw on it.
 */
#include "screens.h"

#include "game/game_scene.h"
#include "scenes/credit_scene.h"
#include "scenes/end_scene.h"
#include "scenes/hello_world.h"
#include "scenes/score_scene.h"
#include "scenes/splash.h"
#include "tutorial/tutorial_scene.h"

namespace zest {

namespace {

// The table's factories take no arguments, so each way into the game scene needs its own function.
engine::RefPtr<engine::Scene> newSeason() { return GameScene::createScene(true); }
engine::RefPtr<engine::Scene> savedSeason() { return GameScene::createScene(false); }

constexpr ScreenEntry kScreens[] = {
		{Screen::kSplash, "splash", &Splash::createScene},
		{Screen::kMenu, "menu", &HelloWorld::createScene},
		{Screen::kNewGame, "game-new", &newSeason},
		{Screen::kSavedGame, "game-continue", &savedSeason},
		{Screen::kEndOfSeason, "end", &EndScene::createScene},
		{Screen::kTutorial, "tutorial", &TutorialScene::createScene},
		{Screen::kHighScores, "scores", &ScoreScene::createScene},
		{Screen::kCredits, "credits", &CreditScene::createScene},
};

} // namespace

// The table has static storage, so the span stays valid.
std::span<const ScreenEntry> screenTable() { return kScreens; }

void installScreens() {
	for (const ScreenEntry &entry : kScreens) {
		setSceneFactory(entry.screen, entry.make);
	}
}

} // namespace zest
