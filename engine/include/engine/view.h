// View: the surface the game is drawn on: a window on the desktop, an offscreen picture in
// headless runs. The platform layer makes it and hands it to the SceneDirector.
#pragma once

#include "engine/math.h"

#include <string>

namespace engine {

class View {
public:
	virtual ~View() = default;
	// Size in pixels.
	virtual Size getFrameSize() const = 0;
	virtual const std::string &getTitle() const = 0;
};

} // namespace engine
