/*
 * Starts the engine at 60 frames a second on the showcase scene, and stops and restarts animation
 * and music together as the application leaves and returns.
 */
#include "showcase_app.h"

#include "engine/audio_player.h"
#include "engine/file_paths.h"
#include "engine/scene_director.h"
#include "resource_directories.h"
#include "showcase_scene.h"

namespace zest {

bool ShowcaseApp::applicationDidFinishLaunching() {
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	director.setFrameInterval(1.0 / 60.0);
	// Must come before createScene, which loads its pictures by bare file name. The directories
	// are chosen by the visible height.
	engine::FilePaths::getInstance().setSearchPaths(resourceDirectoriesFor(director.getVisibleSize().height));
	director.runWithScene(ShowcaseScene::createScene());
	return true;
}

void ShowcaseApp::applicationDidEnterBackground() {
	engine::SceneDirector::getInstance().stopAnimation();
	engine::AudioPlayer::getInstance().pauseBackgroundMusic();
}

void ShowcaseApp::applicationWillEnterForeground() {
	engine::SceneDirector::getInstance().startAnimation();
	engine::AudioPlayer::getInstance().resumeBackgroundMusic();
}

} // namespace zest
