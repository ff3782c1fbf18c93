// The browser's half of the platform: the frame loop handed to the browser (one frame per
// animation frame, since a page must return to it to be drawn), the page's life-cycle calls
// (a hidden tab is the background, a closing page flushes), and the copy of finished files to
// the browser's storage. Only the browser build compiles it.
#ifdef __EMSCRIPTEN__

#include "engine/platform.h"

#include "backend.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/scene_director.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace engine {
namespace {

double lastFrameMs = 0; // emscripten_get_now() of the frame before; 0 when the loop restarts

} // namespace

namespace backend {

void persistFiles() {
	// The page's storage glue (web/page.js) copies the in-memory files to IndexedDB; it is
	// absent where no page runs the program (node).
	EM_ASM({
		if (Module["zestPersist"]) {
			Module["zestPersist"]();
		}
	});
}

} // namespace backend

void Platform::run() {
	if (!started_) {
		return;
	}
	lastFrameMs = 0;
	// Returns to the browser at once; the frames follow, each from an animation frame. Nothing
	// on the caller's stack is used again.
	emscripten_set_main_loop_arg(&Platform::browserFrame, this, 0, 1);
}

void Platform::browserFrame(void *p_platform) {
	Platform &platform = *static_cast<Platform *>(p_platform);
	SceneDirector &director = SceneDirector::getInstance();
	KeyValueStore &store = KeyValueStore::getInstance();
	store.beginFrame();
	platform.pumpEvents();
	if (director.isEnding()) {
		emscripten_cancel_main_loop();
		store.flushNow();
		platform.shutdown();
		EM_ASM({
			if (Module["zestEnded"]) {
				Module["zestEnded"]();
			}
		});
		return;
	}
	const double now = emscripten_get_now();
	if (platform.background_ || !director.isAnimating()) {
		store.endOfFrame();
		lastFrameMs = 0;
		return;
	}
	const float dt = lastFrameMs > 0 ? float((now - lastFrameMs) / 1000.0) : 0.0f;
	lastFrameMs = now;
	director.runFrame(dt, nullptr);
	platform.drawAndPresent();
	EM_ASM({
		if (Module["zestFrame"]) {
			Module["zestFrame"]();
		}
	});
}

} // namespace engine

// The page calls these (web/page.js): a hidden tab is the game's background, as a minimised
// window is; a page that goes away writes what is unsaved at once.
extern "C" {

EMSCRIPTEN_KEEPALIVE void zest_web_background() { engine::Platform::getInstance().enterBackground(); }

EMSCRIPTEN_KEEPALIVE void zest_web_foreground() { engine::Platform::getInstance().enterForeground(); }

EMSCRIPTEN_KEEPALIVE void zest_web_flush() { engine::KeyValueStore::getInstance().flushNow(); }

// The browser's back gesture: the Back key, read with the next frame's input.
EMSCRIPTEN_KEEPALIVE void zest_web_back() {
	SDL_Event event {};
	event.type = SDL_KEYUP;
	event.key.state = SDL_RELEASED;
	event.key.keysym.sym = SDLK_AC_BACK;
	event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
	SDL_PushEvent(&event);
}

}

#endif
