// The look every screen shares: the sky background, the title and HUD text styles, the two
// button styles and the purchase colours. Plain constants and small builders; the nodes they
// make belong to whoever adds them.
#pragma once

#include "engine/button.h"
#include "engine/label.h"
#include "engine/math.h"

#include <string_view>

namespace zest {

// The background gradient of every screen but the splash: this colour at the top...
inline constexpr engine::Color4B kSkyTop{203, 254, 255, 255};
// ...fading to this one at the bottom.
inline constexpr engine::Color4B kSkyBottom{139, 222, 255, 255};
// The gradient's direction: the start colour lies where the vector comes from.
inline constexpr engine::Vec2 kSkyDirection{0, -1};

// Title and HUD texts: yellow with an orange outline.
inline constexpr engine::Color4B kTitleYellow{255, 255, 0, 255};
inline constexpr engine::Color4B kTitleOutline{255, 170, 5, 255};
inline constexpr int kTitleOutlineWidth = 6;

// Purchase buttons: affordable and not.
inline constexpr engine::Color3B kAffordableGreen{17, 119, 45};
inline constexpr engine::Color3B kUnaffordableRed{255, 0, 0};
inline constexpr engine::Color3B kBlack{0, 0, 0};

inline constexpr const char *kFontOtf = "HoboStd.otf";
inline constexpr const char *kFontTtf = "HoboStd.ttf";

// Yellow text with the orange outline of the given width (the title style uses 6).
void applyYellowStyle(engine::Label &p_label, int p_outlineWidth = kTitleOutlineWidth);

// A label in p_font at p_size points; p_maxWidth 0 leaves it unwrapped.
engine::RefPtr<engine::Label> makeLabel(std::string_view p_text, std::string_view p_font, float p_size,
		float p_maxWidth = 0);

// The large button style: "Button.png", pressed "ButtonClicked.png", a white title.
engine::RefPtr<engine::Button> makeLargeButton(std::string_view p_title, std::string_view p_titleFont, float p_titleSize);
// The pop-up button style: "Button2.png", pressed "ButtonClicked2.png", a red title in "HoboStd.otf".
engine::RefPtr<engine::Button> makePopUpButton(std::string_view p_title, float p_titleSize);
// An image button with only a normal picture, and an optional title.
engine::RefPtr<engine::Button> makeImageButton(std::string_view p_picture);
engine::RefPtr<engine::Button> makeTitledButton(std::string_view p_picture, std::string_view p_title,
		std::string_view p_titleFont, float p_titleSize);

} // namespace zest
