#include "game_app.h"

#include "engine/audio_player.h"
#include "engine/file_paths.h"
#include "engine/log.h"
#include "engine/scene_director.h"
#include "game/game_scene.h"
#include "resource_directories.h"
#include "screens.h"
#include "ui/utils.h"

namespace zest {

using namespace engine;

std::unique_ptr<Application> startUpEntry() {
	log::debug("main", "start-up entry: creating the application");
	installScreens();
	return std::make_unique<GameApp>();
}

SurfaceAttributes GameApp::surfaceAttributes() {
	SurfaceAttributes attributes;
	attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
	attributes.depth = 24;
	attributes.stencil = 8;
	return attributes;
}

bool GameApp::applicationDidFinishLaunching() {
	SceneDirector &director = SceneDirector::getInstance();
	if (!director.getView()) {
		director.createView("My Game");
	}
	director.setDisplayStats(false);
	director.setFrameInterval(1.0 / 60.0);
	// No design resolution: every screen lays itself out in fractions of its stage, the part
	// of the frame of the shapes the layouts hold for; its height picks the size class.
	if (director.getView()) {
		director.setFrameSize(director.getView()->getFrameSize());
	}
	const float stageHeight = director.getVisibleSize().height;
	FilePaths::getInstance().setSearchPaths(resourceDirectoriesFor(stageHeight));
	director.setReferenceFrame(referenceFrameFor(stageHeight));
	director.runWithScene(makeScene(Screen::kSplash));
	return true;
}

void GameApp::applicationDidEnterBackground() {
	SceneDirector &director = SceneDirector::getInstance();
	director.stopAnimation();
	if (Utils::getSceneNumber() == kGameScene) {
		Scene *running = director.getRunningScene();
		// During a fade the running scene is the fade itself, which has no game layer.
		if (auto *game = running ? dynamic_cast<GameScene *>(running->getChildByTag(GameScene::kLayerTag)) : nullptr) {
			// A quit question or a finished day already holds the game; otherwise it comes back paused.
			if (!game->quitPopUp->isVisible() && !game->dayOverPopUp->isVisible()) {
				game->hidePopUps();
				game->openOptions();
			}
		}
	}
	AudioPlayer::getInstance().pauseBackgroundMusic();
}

void GameApp::applicationWillEnterForeground() {
	SceneDirector::getInstance().startAnimation();
	AudioPlayer::getInstance().resumeBackgroundMusic();
}

} // namespace zest
