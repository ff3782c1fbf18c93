// Leaving a screen: the director replaces the running scene with p_next under a fade through
// black of p_seconds (the old screen fades out in the first half, the new one in during the
// second). The new screen is built before the fade begins.
#pragma once

#include "engine/scene.h"

namespace zest {

void switchScene(const engine::RefPtr<engine::Scene> &p_next, float p_seconds);

// A new scene with p_screen as its only child (z-order 0, tag p_tag); an empty scene when building
// the screen failed and p_screen is null.
engine::RefPtr<engine::Scene> sceneHolding(const engine::RefPtr<engine::Node> &p_screen, int p_tag = -1);

} // namespace zest
