/*
 * Matches a released button's name by its characters to one of three actions; false leaves any
 * other name for the caller to handle.
 */
#include "options_buttons.h"

#include "bubble_setting.h"
#include "button_names.h"
#include "scene_switch.h"
#include "sound_setting.h"

namespace zest {

bool answerOptionsButton(std::string_view p_name, engine::Button &p_volume, engine::Button &p_bubbles) {
	if (p_name == buttons::kHome) {
		switchScene(Screen::kMenu, 1.0f);
	} else if (p_name == buttons::kVolume) {
		toggleSound(p_volume);
	} else if (p_name == buttons::kBubbles) {
		toggleThoughtBubbles(p_bubbles);
	} else {
		return false;
	}
	return true;
}

} // namespace zest
