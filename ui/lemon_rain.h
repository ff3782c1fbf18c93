// The falling-lemon decoration of the front-end scenes: two gravity-mode emitters along the
// top edge, one over each half of the screen, dropping half-transparent lemons.
#pragma once

#include "engine/node.h"
#include "engine/particle_emitter.h"

namespace zest {

// The settings of one emitter for a screen p_width pixels wide.
engine::ParticleSettings lemonRainSettings(float p_width);
// Adds both emitters to p_parent at z-order 0: at (0.25 W, H) and (0.75 W, H).
void addLemonRain(engine::Node &p_parent, float p_width, float p_height);

} // namespace zest
