// Application: the game's side of the platform life cycle. The platform asks it for the
// drawing-surface attributes before the surface is made, reports that launching has
// finished (the game sets up and runs its first scene), and reports going to the background
// and coming back. Exactly one exists; the launcher owns it for the life of the process.
#pragma once

namespace engine {

struct SurfaceAttributes {
	int red = 8, green = 8, blue = 8, alpha = 8;
	int depth = 24, stencil = 8;
};

class Application {
public:
	virtual ~Application() = default;
	// Asked before the drawing surface is made; applied where a GL context is used.
	virtual SurfaceAttributes surfaceAttributes() { return {}; }
	// The platform has made its view; returns true when the game is under way.
	virtual bool applicationDidFinishLaunching() = 0;
	virtual void applicationDidEnterBackground() = 0;
	virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
