/*
 * Builds the HUD's nodes on one layer and later re-places the texts whose width changes. buildHud
 * passes one Hud record through the helpers, which create their nodes, add them to the layer and
 * store plain pointers to them. A stock row is a chain of icon, text, icon, text, each placed from
 * the one before, so a node must have its size and place before the next is placed. After a stock
 * text is rewritten, layOutStock runs the chain again and shrinks it if it would pass the given
 * edge; layOutReputation re-places the text left of the reputation bar.
 */
#include "hud.h"

#include "adopt.h"
#include "button_names.h"
#include "style.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>

namespace zest {

using namespace engine;

namespace {

// The count comes from std::string::size, which is bytes; for the digits of the stock counts that
// equals the characters.
double span(size_t p_characters, StockSpacing p_spacing) { return double(p_characters) * p_spacing.perCharacter; }

Sprite *addIcon(Layer &p_layer, const char *p_name, const char *p_picture, float p_height, float p_x, float p_y) {
	RefPtr<Sprite> icon = Sprite::create(p_picture);
	icon->setName(p_name);
	icon->setHAuto(p_height);
	icon->setPosition(p_x, p_y);
	return adopt(p_layer, icon);
}

Label *addYellowLabel(Layer &p_layer, const char *p_name, const std::string &p_text, float p_size, int p_outline) {
	RefPtr<Label> label = makeLabel(p_text, kFontOtf, p_size);
	label->setName(p_name);
	applyYellowStyle(*label, p_outline);
	return adopt(p_layer, label);
}

// Uses the length of the text and not its measured width, so the distance changes only when a
// digit is gained or lost.
void placeAfterIcon(Label &p_text, Sprite &p_icon, StockSpacing p_spacing) {
	p_text.setPosition(stockTextX(p_icon.getPositionX(), p_icon.getW(), p_text.getString().size(), p_spacing),
			p_icon.getPositionY());
}

void placeAfterText(Sprite &p_icon, Label &p_text, StockSpacing p_spacing) {
	p_icon.setPosition(iconAfterTextX(p_text.getPositionX(), p_text.getString().size(), p_icon.getW(), p_spacing),
			p_text.getPositionY());
}

Button *addAreaButton(Layer &p_layer, const char *p_picture, const char *p_name, float p_x, float p_y, float p_width,
		const HudOptions &p_options) {
	RefPtr<Button> button = makeImageButton(p_picture);
	// The columns of buttons are 0.08 of the width apart, which leaves 0.01 between neighbours: on
	// a screen 1280 wide, buttons of 89.6 stand 102.4 apart.
	button->setWAuto(0.07f * p_width);
	button->setPosition(p_x, p_y);
	if (p_options.liveAreaButtons) {
		button->setName(p_name);
		button->addTouchEventListener(p_options.listener);
	} else {
		// An inert button gets neither its name nor the listener, so the still copy has no area
		// button that answers under the live one's name.
		button->setTouchEnabled(false);
	}
	return adopt(p_layer, button);
}

} // namespace

// An icon at 710, 40 wide, with a text of 3 characters at 18 each and no gap puts the text at 710
// + 20 + 54 = 784. The full step for each character, not half, is counted up to the text's
// position.
float stockTextX(float p_iconX, float p_iconWidth, size_t p_characters, StockSpacing p_spacing) {
	return float(p_iconX + p_iconWidth * 0.5 + span(p_characters, p_spacing) + p_spacing.gap);
}

// The mirror of stockTextX: a text of 3 characters at 784 with steps of 18 puts an icon 40 wide at
// 784 + 54 + 20 = 858.
float iconAfterTextX(float p_textX, size_t p_characters, float p_iconWidth, StockSpacing p_spacing) {
	return float(p_textX + span(p_characters, p_spacing) + p_iconWidth * 0.5 + p_spacing.gap);
}

// Fixes the text's right edge at 1/320 of the screen width from the outline, so a wider text grows
// to the left. On a screen 1280 wide, an outline at 640 that is 218 wide and a text of 40 give 640
// - 109 - 4 - 20 = 507.
float leftOfOutlineX(float p_outlineX, float p_outlineWidth, float p_screenWidth, float p_textWidth) {
	return float(p_outlineX - p_outlineWidth * 0.5 - p_screenWidth / 320.0 - p_textWidth * 0.5);
}

float rightOfOutlineX(float p_outlineX, float p_outlineWidth, float p_screenWidth, float p_textWidth) {
	return float(p_outlineX + p_outlineWidth * 0.5 + p_screenWidth / 320.0 + p_textWidth * 0.5);
}

std::string temperatureText(int p_degrees) { return std::to_string(p_degrees) + "\u00B0F"; }

namespace {

// The money in the middle, and the four stock counts in two rows of two, each after its icon.
void addMoneyAndStock(Hud &r_hud, Layer &p_layer, double w, double h, const HudValues &p_values, StockSpacing p_spacing) {
	const float iconHeight = float(h / 16);
	const float stockSize = float(h / 20);
	// The two icons of the first column have fixed places; the other stock nodes are measured from
	// them, directly or through a text.
	r_hud.lemonIcon = addIcon(p_layer, "lemonIcon", "Lemon.png", iconHeight, float(0.71 * w), float(0.91 * h));
	r_hud.iceIcon = addIcon(p_layer, "iceIcon", "IcePile.png", iconHeight, float(0.71 * w), float(0.81 * h));

	r_hud.moneyLabel = addYellowLabel(p_layer, "moneyLabel", p_values.money, float(h / 14), 4);
	r_hud.moneyLabel->setPosition(float(0.5 * w), float(0.92 * h));

	r_hud.lemonsLabel = addYellowLabel(p_layer, "lemonsLabel", std::to_string(p_values.numLemons), stockSize, 3);
	placeAfterIcon(*r_hud.lemonsLabel, *r_hud.lemonIcon, p_spacing);
	r_hud.iceLabel = addYellowLabel(p_layer, "iceLabel", std::to_string(p_values.numIce), stockSize, 3);
	placeAfterIcon(*r_hud.iceLabel, *r_hud.iceIcon, p_spacing);

	r_hud.sugarIcon = addIcon(p_layer, "sugarIcon", "Sugar.png", iconHeight, 0, 0);
	// Here each second icon follows the text of its own row, so the column may be uneven. With
	// first icons of equal width, second icons of equal width and 18 a character, "12" lemons over
	// "5" ice put the sugar 36 further right than the cup, until layOutStock lines them up.
	placeAfterText(*r_hud.sugarIcon, *r_hud.lemonsLabel, p_spacing);
	r_hud.cupIcon = addIcon(p_layer, "cupIcon", "Cup.png", iconHeight, 0, 0);
	placeAfterText(*r_hud.cupIcon, *r_hud.iceLabel, p_spacing);

	r_hud.sugarLabel = addYellowLabel(p_layer, "sugarLabel", std::to_string(p_values.numSugar), stockSize, 3);
	placeAfterIcon(*r_hud.sugarLabel, *r_hud.sugarIcon, p_spacing);
	r_hud.cupsLabel = addYellowLabel(p_layer, "cupsLabel", std::to_string(p_values.numCups), stockSize, 3);
	placeAfterIcon(*r_hud.cupsLabel, *r_hud.cupIcon, p_spacing);
}

// A bar p_width wide at p_position, and its outline over it at the bar's scale.
std::pair<ProgressBar *, Sprite *> addOutlinedBar(Layer &p_layer, const std::string &p_picture, const char *p_name,
		const char *p_outlineName, float p_width, Vec2 p_position, float p_percent) {
	RefPtr<ProgressBar> bar = ProgressBar::create(p_picture + ".png");
	bar->setName(p_name);
	bar->setWAuto(p_width);
	bar->setPosition(p_position);
	bar->setPercent(p_percent);
	RefPtr<Sprite> outline = Sprite::create(p_picture + "Outline.png");
	outline->setName(p_outlineName);
	// Copying the scale rather than fitting the outline to p_width keeps the two pictures in
	// proportion even if their own sizes differ.
	outline->setScaleX(bar->getScaleX());
	outline->setScaleY(bar->getScaleY());
	outline->setPosition(p_position);
	// The bar goes in before its outline, which has to lie over it.
	ProgressBar *shownBar = adopt(p_layer, bar);
	return {shownBar, adopt(p_layer, outline)};
}

// The day's time, emptying to the left, under the rest of the HUD.
void addTimeBar(Hud &r_hud, Layer &p_layer, double w, double h, float p_percent) {
	// The outline's place and height also set the size of the stand, the ice mountain and the
	// trees in play_areas.cpp, so moving this bar resizes them.
	std::tie(r_hud.timeBar, r_hud.timeBarOutline) = addOutlinedBar(p_layer, "TimeBar", "TimeBar", "timeBarOutline",
			float(0.75 * w), {float(0.5 * w), float(0.7 * h)}, p_percent);
	// The half turn swaps the end from which the bar fills; the outline is left unturned.
	r_hud.timeBar->setRotation(180);
}

// The reputation bar under the money, the reputation left of it and the most there is right of it.
void addReputation(Hud &r_hud, Layer &p_layer, double w, double h, float p_percent) {
	std::tie(r_hud.reputationBar, r_hud.reputationBarOutline) = addOutlinedBar(p_layer, "ReputationBar",
			"ReputationBar", "reputationBarOutline", float(0.17 * w), {float(0.5 * w), float(0.82 * h)}, p_percent);
	// The outline takes the bar's scale before the bar is stretched, then is stretched the same.
	r_hud.reputationBar->setH(float(0.075 * h));
	r_hud.reputationBarOutline->setH(r_hud.reputationBar->getH());
	const Sprite *reputationOutline = r_hud.reputationBarOutline;

	const float outlineX = reputationOutline->getPositionX();
	const float outlineWidth = reputationOutline->getW();
	// Returns the label before it is added, because its place depends on the width it measures
	// once its text is set.
	auto beside = [&](const char *p_name, const char *p_text) {
		RefPtr<Label> label = makeLabel(p_text, kFontOtf, float(w / 32));
		label->setName(p_name);
		label->setColor(kBlack);
		return label;
	};
	// HudValues carries the bar's percentage but no reputation number, so the text starts at "0";
	// after rewriting it, call layOutReputation.
	RefPtr<Label> reputationText = beside("reputationLabel", "0");
	reputationText->setPosition(leftOfOutlineX(outlineX, outlineWidth, float(w), reputationText->getContentSize().width),
			reputationOutline->getPositionY());
	r_hud.reputationLabel = adopt(p_layer, reputationText);
	RefPtr<Label> reputationMax = beside("reputationMaxLabel", "1000");
	reputationMax->setPosition(rightOfOutlineX(outlineX, outlineWidth, float(w), reputationMax->getContentSize().width),
			reputationOutline->getPositionY());
	r_hud.reputationMaxLabel = adopt(p_layer, reputationMax);
}

// The four area buttons in a square left of the money, and the gear in the top-left corner.
void addButtons(Hud &r_hud, Layer &p_layer, double w, double h, const HudOptions &p_options) {
	const float width = float(w);
	r_hud.standButton =
			addAreaButton(p_layer, "StandButton.png", buttons::kStand, float(0.28 * w), float(0.926 * h), width, p_options);
	r_hud.iceButton = addAreaButton(p_layer, "IceButton.png", buttons::kIce, float(0.2 * w), float(0.926 * h), width, p_options);
	r_hud.lemonButton =
			addAreaButton(p_layer, "LemonButton.png", buttons::kLemon, float(0.2 * w), float(0.794 * h), width, p_options);
	r_hud.manageButton =
			addAreaButton(p_layer, "ManagerButton.png", buttons::kManage, float(0.28 * w), float(0.794 * h), width, p_options);

	// Named and wired whatever liveAreaButtons says: the tutorial's last text sends the player to
	// the gear to leave.
	RefPtr<Button> gear = makeImageButton("SettingsGear.png");
	gear->setName(buttons::kOptions);
	gear->setWAuto(float(0.08 * w));
	gear->setPosition(float(0.08 * w), float(0.9 * h));
	gear->addTouchEventListener(p_options.listener);
	r_hud.gear = adopt(p_layer, gear);
}

} // namespace

// The size is widened to double so that each fraction of it is rounded to float just once. Every
// pointer of the record has been assigned by the time it is returned.
Hud buildHud(Layer &p_layer, float p_width, float p_height, const HudValues &p_values, const HudOptions &p_options) {
	const double w = p_width;
	const double h = p_height;
	Hud hud;
	addMoneyAndStock(hud, p_layer, w, h, p_values, p_options.spacing);
	hud.temperatureLabel = addYellowLabel(p_layer, "temperatureLabel", temperatureText(p_values.temperature), float(h / 14), 3);
	hud.temperatureLabel->setPosition(float(0.08 * w), float(0.77 * h));
	addTimeBar(hud, p_layer, w, h, p_values.timePercent);
	addReputation(hud, p_layer, w, h, p_values.reputationPercent);
	addButtons(hud, p_layer, w, h, p_options);
	return hud;
}

namespace {

// The column rule with the per-character step and the texts' scale both multiplied by p_fit.
void placeStock(Hud &p_hud, StockSpacing p_spacing, float p_fit) {
	// p_spacing is a copy, so the caller's step stays as it was. The gap is not scaled, which
	// keeps each position a straight-line function of p_fit, as layOutStock needs.
	p_spacing.perCharacter *= p_fit;
	// The scale is set on every call, also at 1, so a shorter count regains its full size after an
	// earlier shrink.
	for (Label *text : {p_hud.lemonsLabel, p_hud.iceLabel, p_hud.sugarLabel, p_hud.cupsLabel}) {
		text->setScale(p_fit);
	}
	placeAfterIcon(*p_hud.lemonsLabel, *p_hud.lemonIcon, p_spacing);
	placeAfterIcon(*p_hud.iceLabel, *p_hud.iceIcon, p_spacing);

	const size_t lemonCharacters = p_hud.lemonsLabel->getString().size();
	const size_t iceCharacters = p_hud.iceLabel->getString().size();
	// The column follows the longer text of the first column, the lemons on a tie.
	Label &longer = lemonCharacters >= iceCharacters ? *p_hud.lemonsLabel : *p_hud.iceLabel;
	// Must be the icon in the same row as the longer text. With "120" lemons and "45" ice, the
	// sugar icon is placed after "120" and the cup then takes its x.
	Sprite &leader = lemonCharacters >= iceCharacters ? *p_hud.sugarIcon : *p_hud.cupIcon;
	placeAfterText(leader, longer, p_spacing);
	const float columnX = leader.getPositionX();
	p_hud.sugarIcon->setPosition(columnX, p_hud.lemonsLabel->getPositionY());
	p_hud.cupIcon->setPosition(columnX, p_hud.iceLabel->getPositionY());
	// The second texts come last, since both icons have only now reached the shared column.
	placeAfterIcon(*p_hud.sugarLabel, *p_hud.sugarIcon, p_spacing);
	placeAfterIcon(*p_hud.cupsLabel, *p_hud.cupIcon, p_spacing);
}

// The right edges of the stock's texts and column icons, as placed now.
std::array<float, 6> stockRightEdges(Hud &p_hud) {
	// Half the width right of the position is the edge only for a node placed by its centre.
	auto right = [](Node &p_node) { return p_node.getPositionX() + 0.5f * p_node.getW(); };
	return {right(*p_hud.lemonsLabel), right(*p_hud.iceLabel), right(*p_hud.sugarIcon), right(*p_hud.cupIcon),
			right(*p_hud.sugarLabel), right(*p_hud.cupsLabel)};
}

} // namespace

void layOutStock(Hud &p_hud, StockSpacing p_spacing, float p_rightEdge) {
	// Trying full size first means a crowded row returns to normal as soon as it fits again.
	placeStock(p_hud, p_spacing, 1);
	const std::array<float, 6> atFull = stockRightEdges(p_hud);
	if (std::all_of(atFull.begin(), atFull.end(), [&](float p_right) { return p_right <= p_rightEdge; })) {
		return;
	}
	// Each right edge grows in proportion to the fit from where it stands at none, so the
	// largest fit that keeps every one inside comes straight from the two placements.
	placeStock(p_hud, p_spacing, 0);
	// The fit of 0 is only a measurement: it gives where each edge stands without any text, and
	// the last placement replaces it before the function returns.
	const std::array<float, 6> atNone = stockRightEdges(p_hud);
	float fit = 1;
	for (size_t i = 0; i < atFull.size(); ++i) {
		if (atFull[i] > p_rightEdge) {
			// An edge at 1100 with no text and at 1300 in full, against a limit of 1270, gives 170
			// / 200 = 0.85. The smallest result wins, because one fit serves the whole stock. Only
			// edges past the limit are divided, so those that fit cannot lower it.
			fit = std::min(fit, (p_rightEdge - atNone[i]) / (atFull[i] - atNone[i]));
		}
	}
	// The icons alone never reach the edge in a frame of any shape the stage allows.
	placeStock(p_hud, p_spacing, std::max(fit, 0.1f));
}

void layOutReputation(Hud &p_hud, float p_screenWidth) {
	Sprite &outline = *p_hud.reputationBarOutline;
	Label &text = *p_hud.reputationLabel;
	// Call it after the text is set, since it reads the new width: a text that grows from 20 to 60
	// moves its centre 20 to the left. The height is kept.
	text.setPosition(leftOfOutlineX(outline.getPositionX(), outline.getW(), p_screenWidth, text.getContentSize().width),
			text.getPositionY());
}

} // namespace zest
