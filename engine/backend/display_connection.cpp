/*
 * Words the problem of video that shows no window, and gives Xlib a handler that ends the process
 * when its connection fails. The handler goes in only if SDL already reports x11 as its current
 * driver, so video must be started first.
 */
#include "display_connection.h"

#include "engine/log.h"

#include <SDL.h>

#include <dlfcn.h>
#include <string_view>
#include <unistd.h>

namespace engine::backend {

std::string noDisplayProblem(const char *p_videoDriver, const char *p_why) {
	// A string_view must not be built from null; the tests below still ask the pointer itself,
	// which tells null from an empty name.
	const std::string_view driver = p_videoDriver != nullptr ? p_videoDriver : "";
	if (p_videoDriver != nullptr && driver != "offscreen" && driver != "dummy") {
		return {};
	}
	const std::string found = p_videoDriver != nullptr
			? "SDL's video driver \"" + std::string(driver) + "\" shows no window"
			: "SDL could not start its video (" + std::string(p_why != nullptr ? p_why : "no driver") + ")";
	return "no display: " + found + "; play where DISPLAY or WAYLAND_DISPLAY names one, or run without a window "
								  "with --headless --script FILE";
}

namespace {

// Xlib's signature is int(Display *); the display is not looked at.
int onDisplayLost(void *) {
	log::error("platform", "the connection to the display was lost; the game ends, and its last save is kept");
	::_exit(1);
}

} // namespace

void endCleanlyOnDisplayLoss() {
	const char *driver = SDL_GetCurrentVideoDriver();
	if (driver == nullptr || std::string_view(driver) != "x11") {
		return;
	}
	// SDL loaded Xlib itself; only that copy is asked, and none is loaded here.
	void *xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	if (xlib == nullptr) {
		log::debug("platform", "Xlib is not loaded; a lost display ends as Xlib ends it");
		return;
	}
	using Handler = int (*)(void *);
	using SetHandler = Handler (*)(Handler);
	// The handler stays set after dlclose, which gives back only the reference that dlopen took.
	if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
		set(onDisplayLost);
	}
	::dlclose(xlib);
}

} // namespace engine::backend
