// The thought-bubble setting: whether customers show why they buy or walk on. Kept in the store
// under "thoughtBubbles": 2 hides the bubbles; 1, or 0 (never set), shows them, so a new player
// sees them. The toggle sits on the options panel of the game and of the tutorial, between the
// home and sound buttons.
#pragma once

#include "engine/button.h"
#include "engine/layer.h"

namespace zest {

inline constexpr const char *kThoughtBubblesKey = "thoughtBubbles";
inline constexpr const char *kBubblesOnPicture = "bubblesOn.png";
inline constexpr const char *kBubblesOffPicture = "bubblesOff.png";

bool thoughtBubblesShown();

// The toggle, named "bubbles", p_fitWidth wide at (p_x, p_y) on p_panel, showing the setting.
engine::Button *addBubbleToggle(engine::Layer &p_panel, float p_fitWidth, float p_x, float p_y,
		const engine::Button::Listener &p_listener);

// The release of the toggle: switches the setting, shows it on p_toggle and flushes the store.
void toggleThoughtBubbles(engine::Button &p_toggle);

} // namespace zest
