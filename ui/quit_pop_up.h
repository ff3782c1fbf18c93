// The quit question every screen after the splash has: "Are you sure you want to quit?" with
// "YES" (ends the application) and "NO" (hides it), on a full-screen layer at z-order 999 that
// is hidden when built. Its picture holds the touches that land on it (see pop_up_panel.h); the
// screen's controls it does not cover keep working while it is shown. Owned by the screen it is
// added to.
#pragma once

#include "engine/button.h"
#include "engine/layer.h"

namespace zest {

inline constexpr int kQuitPopUpZ = 999;

// Builds the pop-up for a screen of p_width × p_height, adds it to p_screen at z-order 999 and
// gives both buttons p_listener. Returns the layer.
engine::Layer *addQuitPopUp(engine::Node &p_screen, float p_width, float p_height,
		const engine::Button::Listener &p_listener);

} // namespace zest
