// The frame of every pop-up panel: a full-screen layer, hidden when built, holding the
// "PopUp2.png" picture, and the close cross in that picture's top-right corner. While the panel
// shows, its picture holds every touch that lands on it: only the panel's own buttons (added
// after the picture) react, and nothing beneath sees the touch; outside the picture the screen
// works as before. The nodes belong to the screen the panel is added to.
#pragma once

#include "engine/button.h"
#include "engine/layer.h"
#include "engine/sprite.h"

namespace zest {

// The width of the dark border round a panel's picture where it is widest (at the bottom, with
// its shadow), from the picture's displayed height: a panel's own nodes stay inside it.
inline float popUpFrameWidth(engine::Node &p_picture) { return p_picture.getH() * (26.0f / 800.0f); }
// The lowest and the highest y inside that border, in the picture's parent's coordinates.
inline float popUpInnerBottom(engine::Node &p_picture) {
	return p_picture.getPositionY() - 0.5f * p_picture.getH() + popUpFrameWidth(p_picture);
}
inline float popUpInnerTop(engine::Node &p_picture) {
	return p_picture.getPositionY() + 0.5f * p_picture.getH() - popUpFrameWidth(p_picture);
}

// The options panel's z-order, on the game screen and in the tutorial alike.
inline constexpr int kOptionsPopUpZ = 993;

// Adds a hidden panel named p_name to p_screen at z-order p_z, with its picture p_width wide
// and centred at p_centre; the layer goes into r_panel, and the picture is returned.
engine::Sprite *addPopUpPanel(engine::Node &p_screen, engine::Layer *&r_panel, const char *p_name, int p_z,
		float p_width, engine::Vec2 p_centre);

// The close cross of a panel on a screen p_screenWidth wide: 0.075 of that wide, three quarters
// of its own size in from the top-right corner of p_background.
engine::Button *addCloseButton(engine::Layer &p_panel, engine::Sprite &p_background, float p_screenWidth,
		const char *p_name, const engine::Button::Listener &p_listener);

} // namespace zest
