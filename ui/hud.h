// The HUD of the game screen, which the tutorial shows as a still copy: money, the four stock
// counts with their icons, the temperature, the time and reputation bars, the four area buttons
// and the settings gear. One builder serves both screens; what differs between them comes in as
// options. The nodes are children of the HUD layer and live as long as it; the pointers in Hud do
// not own them.
#pragma once

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/progress_bar.h"
#include "engine/sprite.h"

#include <cstddef>
#include <string>

namespace zest {

// How far a stock text sits from its icon: each character of the text takes perCharacter, and the
// gap is added once (the game: h/40 a character, no gap; the tutorial: 12 and 0.01w).
struct StockSpacing {
	double perCharacter = 0;
	double gap = 0;
};

// The stock rule: the x of a text placed right after an icon at p_iconX.
float stockTextX(float p_iconX, float p_iconWidth, size_t p_characters, StockSpacing p_spacing);
// The icon rule: the x of an icon placed right after a text at p_textX.
float iconAfterTextX(float p_textX, size_t p_characters, float p_iconWidth, StockSpacing p_spacing);
// A text beside a bar outline at p_outlineX: to its left (growing leftwards) or to its right.
float leftOfOutlineX(float p_outlineX, float p_outlineWidth, float p_screenWidth, float p_textWidth);
float rightOfOutlineX(float p_outlineX, float p_outlineWidth, float p_screenWidth, float p_textWidth);

// What the HUD shows when it is built.
struct HudValues {
	std::string money;
	int numLemons = 0;
	int numIce = 0;
	int numSugar = 0;
	int numCups = 0;
	int temperature = 0;
	float timePercent = 0;
	float reputationPercent = 0;
};

struct HudOptions {
	StockSpacing spacing;
	// Live area buttons carry the names "stand", "ice", "lemon" and "manage" and report to the
	// listener; otherwise they are inert. The gear ("option") is always live.
	bool liveAreaButtons = true;
	engine::Button::Listener listener;
};

struct Hud {
	engine::Sprite *lemonIcon = nullptr;
	engine::Sprite *iceIcon = nullptr;
	engine::Label *moneyLabel = nullptr;
	engine::Label *lemonsLabel = nullptr;
	engine::Label *iceLabel = nullptr;
	engine::Sprite *sugarIcon = nullptr;
	engine::Sprite *cupIcon = nullptr;
	engine::Label *sugarLabel = nullptr;
	engine::Label *cupsLabel = nullptr;
	engine::Label *temperatureLabel = nullptr;
	engine::ProgressBar *timeBar = nullptr;
	engine::Sprite *timeBarOutline = nullptr;
	engine::ProgressBar *reputationBar = nullptr;
	engine::Sprite *reputationBarOutline = nullptr;
	engine::Label *reputationLabel = nullptr;
	engine::Label *reputationMaxLabel = nullptr;
	engine::Button *standButton = nullptr;
	engine::Button *iceButton = nullptr;
	engine::Button *lemonButton = nullptr;
	engine::Button *manageButton = nullptr;
	engine::Button *gear = nullptr;
};

// Builds every HUD node into p_layer, in the HUD's order, for a screen of p_width × p_height.
Hud buildHud(engine::Layer &p_layer, float p_width, float p_height, const HudValues &p_values,
		const HudOptions &p_options);

// The temperature text: the degrees followed by "°F" (U+00B0, the degree sign).
std::string temperatureText(int p_degrees);

// The stock texts were rewritten: places each after its icon again, and moves the sugar and cup
// icons to one column just right of the longer of the lemon and ice texts. Where that would carry
// a text past p_rightEdge, the four texts and their steps shrink together, just enough to fit.
void layOutStock(Hud &p_hud, StockSpacing p_spacing, float p_rightEdge);
// The reputation text was rewritten: keeps it left of the bar, growing away from it.
void layOutReputation(Hud &p_hud, float p_screenWidth);

} // namespace zest
