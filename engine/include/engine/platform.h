// Platform: the process's window (or offscreen picture), its events, its frame loop and the
// life-cycle notifications, over SDL2. start() makes the view (a window titled as asked, or
// an offscreen picture when headless, drawn by the software renderer), opens the store and the audio, and
// reports launching to the Application. run() paces frames until the game ends, turning
// mouse, touch and keys into engine input (touches through the director's WindowInput, which
// maps them onto the stage; Escape and the Back button are the Back key) and
// minimise/restore into background/foreground. Headless runs step frames themselves and
// draw only when a screenshot asks. Process-wide; main thread only.
#pragma once

#include "engine/application.h"
#include "engine/math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderContext;

struct PlatformOptions {
	Size frameSize{1280, 720};
	bool fullscreen = false;
	bool headless = false;
	// Where the device turns, keep the window in landscape (phones; desktops ignore it).
	bool landscape = false;
	std::string windowTitle = "Zestorama";
	// The desktop's name for the window (X11 WM_CLASS, Wayland app id): the desktop entry's name
	// without ".desktop", so the desktop shows that entry's icon. Empty: the program's name.
	std::string windowClass;
	std::filesystem::path dataDirectory; // empty: the default data directory
	std::filesystem::path assetRoot;
	// A window on a video driver that shows nothing (SDL's offscreen and dummy drivers, which it
	// picks where there is no display) is refused with one line, since the game would play
	// unseen; tests that draw such windows on purpose allow it.
	bool allowUnseenWindow = false;
};

class Platform {
public:
	static Platform &getInstance();
	~Platform();

	// Returns false (after one log line) when no view can be made, when a window would show on no
	// display, or when the data directory cannot be this game's (checked first, before anything
	// shows or is touched); the launcher then exits with status 1.
	bool start(const PlatformOptions &p_options, Application &p_application);
	// The interactive frame loop; returns when the game ends. Each frame's input belongs to that
	// frame, so a save that a tap starts reaches the disk whole when the frame ends. The store
	// is flushed on the way out, and when the game goes to the background. In the browser the
	// loop is the browser's: run() never returns, and the platform shuts itself down when the
	// game ends, so nothing on the caller's stack may be needed afterwards.
	void run();
	// Headless: one frame of exactly p_dt seconds, not drawn; the store writes what changed.
	void stepFrame(float p_dt);
	// Draws the current frame and writes it as a PNG, checking every byte of the write; false on
	// failure, with the reason in r_error if given, else in a log line. A file left incomplete is
	// removed.
	bool saveScreenshot(const std::filesystem::path &p_file, std::string *r_error = nullptr);
	// Draws the current frame and copies its pixels, rows from the top (tests, benchmarks).
	bool capturePixels(std::vector<Color4B> &r_pixels, int &r_width, int &r_height);
	// Benchmarks and tests: draws the current frame into the view without stepping it.
	void renderFrame();
	void enterBackground();
	void enterForeground();
	bool isBackground() const { return background_; }
	bool isHeadless() const { return options_.headless; }
	// Closes audio, the view and SDL; flushes the store. Safe to call twice.
	void shutdown();

	RenderContext *renderContext() const;

private:
	Platform();
	struct Backend;
	void pumpEvents();
	void drawAndPresent();
	// The browser's frame loop calls this once per animation frame with the platform
	// (web_platform.cpp).
	static void browserFrame(void *p_platform);

	PlatformOptions options_;
	Application *application_ = nullptr;
	std::unique_ptr<Backend> backend_;
	bool background_ = false;
	bool started_ = false;
};

} // namespace engine
