// The buttons the options panels of the game screen and the tutorial share, and what they do:
// "home" fades to the main menu in 1 s (the game saves nothing then: the day being played is
// lost and the last day's save stays), "volume" toggles the sound, "bubbles" the thought
// bubbles. Main thread only.
#pragma once

#include "engine/button.h"

#include <string_view>

namespace zest {

// Answers a release of p_name when it is one of those three, showing the new setting on
// p_volume or p_bubbles; returns whether it was.
bool answerOptionsButton(std::string_view p_name, engine::Button &p_volume, engine::Button &p_bubbles);

} // namespace zest
