// Any bytes as a node file: loading must never crash, hang or throw, and always give a figure and a
// timeline; every animation that loaded then plays, looping and not, through steps of many sizes,
// and frames are shown by number, without harm.
#include "engine/log.h"
#include "engine/node_file.h"
#include "engine/texture_cache.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *p_data, std::size_t p_size) {
	static const bool quiet = [] {
		// Every bad input logs; a fuzzing run would drown in the lines.
		engine::setLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
		return true;
	}();
	(void)quiet;

	const std::string_view text(reinterpret_cast<const char *>(p_data), p_size);
	engine::NodeFile::Loaded loaded = engine::NodeFile::loadFromText(text, "fuzz.csb");
	if (!loaded.figure || !loaded.timeline) {
		__builtin_trap();
	}
	engine::Timeline &timeline = *loaded.timeline;
	const double steps[] = {1.0 / 60, 0.25, 0, 1e-9, 3.7, 1e30};
	bool loop = true;
	for (const std::string &name : timeline.animationNames()) {
		timeline.play(name, loop);
		if (!timeline.isPlaying() || timeline.getCurrentAnimation() != name) {
			__builtin_trap();
		}
		for (double dt : steps) {
			timeline.advance(loaded.figure.get(), dt);
		}
		loop = !loop;
	}
	timeline.play("no such animation", true);
	for (int frame : {0, 1, 7, -3, engine::NodeFile::kMaxFrame + 1}) {
		timeline.gotoFrameAndPause(frame);
		timeline.advance(loaded.figure.get(), 1.0 / 60);
		if (timeline.isPlaying()) {
			__builtin_trap();
		}
	}
	timeline.resume();
	timeline.advance(loaded.figure.get(), 0.5);
	// Hostile picture names would otherwise pile up in the cache over a long run.
	engine::TextureCache::getInstance().removeAll();
	return 0;
}
