// GameApp: the game's application object. When launching has finished it sets up the view, the
// frame interval, and the asset folders and text sizes of the size class for its stage's
// height, and runs the first screen. Going to the background stops the frame loop and pauses
// the music; a game being played is paused with its options open, so it comes back paused. Exactly one exists, made by the start-up entry;
// it holds no state of its own.
#pragma once

#include "engine/application.h"

#include <memory>

namespace zest {

class GameApp : public engine::Application {
public:
	engine::SurfaceAttributes surfaceAttributes() override;
	bool applicationDidFinishLaunching() override;
	void applicationDidEnterBackground() override;
	void applicationWillEnterForeground() override;
};

// The start-up entry: writes one debug line (tag "main"), installs the screens (app/screens.h)
// and makes the application object.
std::unique_ptr<engine::Application> startUpEntry();

} // namespace zest
