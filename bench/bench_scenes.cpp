#include "bench_scenes.h"

#include "engine/action.h"
#include "game/game_scene.h"
#include "game_runs.h"

#include <cstdio>

namespace zest::bench {
namespace {

using namespace engine;

bool showGame(int p_settleFrames) {
	if (!runScript(busySave() + "scene game-continue\n", "game screen")) {
		return false;
	}
	GameScene *game = runningGame();
	if (!game) {
		std::fprintf(stderr, "draw_benchmark: the game screen is not running\n");
		return false;
	}
	// Customers walk in the stand area; the day-over panel fades in over them 40 frames into the
	// recording.
	game->switchArea(GameScene::kStandArea);
	// The action is the screen's own, so it cannot outlive it.
	game->runAction(Sequence::create({Delay::create(double(p_settleFrames + 40) / 60.0), CallBack::create([game] {
		game->dayEnded();
	})}));
	return true;
}

bool showMenu(int) { return runScript("scene menu\n", "main menu"); }

} // namespace

const std::vector<BenchScene> &benchScenes() {
	// Customers come from the 15th second of the day on; the rain's pools fill in about 20
	// seconds, and its lemons live 8 to 24.
	static const std::vector<BenchScene> scenes{{"game", showGame, 60 * 20}, {"menu", showMenu, 60 * 25}};
	return scenes;
}

} // namespace zest::bench
