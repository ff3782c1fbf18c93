// Linked into every test program: SDL uses its dummy video and audio drivers unless the
// caller chose others, so tests never open a display or a sound card by accident.
#include <cstdlib>

namespace {

struct DummyDrivers {
	DummyDrivers() {
		setenv("SDL_VIDEODRIVER", "dummy", 0);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
	}
};

const DummyDrivers g_dummyDrivers;

} // namespace
