// ShowcaseApp: the application object that runs the engine's check scene. The launcher uses
// it when asked for the showcase; the game's own application object takes its place for play.
#pragma once

#include "engine/application.h"

namespace zest {

class ShowcaseApp : public engine::Application {
public:
	bool applicationDidFinishLaunching() override;
	void applicationDidEnterBackground() override;
	void applicationWillEnterForeground() override;
};

} // namespace zest
