// The page's program: the game in the canvas that the page laid out (its drawing buffer, at the
// device's pixel density, is the frame), its saves in /saves (kept in IndexedDB by the page,
// loaded before this runs) and its assets in /assets (the page's data file). The page reads
// the game through the hooks below: the scene number, a dump of the running scene and the
// store, in the desktop's automation form.
#include "app/launcher.h"
#include "app/scene_dump.h"
#include "ui/utils.h"
#include "engine/key_value_store.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <vector>

extern "C" {

EMSCRIPTEN_KEEPALIVE int zest_web_scene_number() { return zest::Utils::getSceneNumber(); }

// The returned text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char *zest_web_dump() {
	static std::string text;
	text = zest::dumpRunningScene(zest::Utils::getSceneNumber());
	return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *zest_web_store() {
	static std::string text;
	text = engine::KeyValueStore::getInstance().toJson();
	return text.c_str();
}

}

int main() {
	int width = 0;
	int height = 0;
	emscripten_get_canvas_element_size("#canvas", &width, &height);
	const std::vector<std::string> arguments = {"--size", std::to_string(width) + "x" + std::to_string(height),
			"--data-dir", "/saves", "--assets", "/assets"};
	// Returns only when the game could not start: the frames run from the browser's loop.
	const int status = zest::runLauncher(arguments);
	EM_ASM({
		if (Module["zestFailed"]) {
			Module["zestFailed"]($0);
		}
	}, status);
	return status;
}
