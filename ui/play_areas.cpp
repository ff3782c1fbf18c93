/*
 * Builds the stand, ice, lemon and management areas as layers side by side, each drawing inside
 * its own screen-wide cell. The builders give positions in the strip's coordinates, so an area's x
 * values already contain its cell's offset and must agree with the cells that stackAreas clips to.
 * Sizes follow from one another: the floor is fitted to the width, and what stands on it is
 * measured from the floor or from the HUD's time bar, so the HUD has to be built first.
 * AreaOptions decides whether the buttons are live or inert, through wire.
 */
#include "play_areas.h"

#include "adopt.h"
#include "button_names.h"
#include "style.h"

#include <cctype>
#include <string>
#include <string_view>

namespace zest {

using namespace engine;

namespace {

// Names a live button and gives it the listener; makes any other one inert.
void wire(Button &p_button, const std::string &p_name, const AreaOptions &p_options) {
	if (p_options.live) {
		p_button.setName(p_name);
		p_button.addTouchEventListener(p_options.listener);
	} else {
		p_button.setTouchEnabled(false);
	}
}

// Height between the bottom of the time bar and the top of the floor.
float heightUnderTimeBar(const Hud &p_hud, Sprite &p_floor) {
	Sprite &outline = *p_hud.timeBarOutline;
	// Assumes that the floor's bottom is at 0, as addFloor places it, so its height is also the y
	// of its top.
	return outline.getPositionY() - outline.getH() * 0.5f - p_floor.getH();
}

// The anchor at the middle of the bottom edge makes p_y the height of the feet, whatever size the
// picture is fitted to.
Button *addStandingButton(Layer &p_layer, const char *p_picture, float p_fitWidth, float p_x, float p_y) {
	RefPtr<Button> button = makeImageButton(p_picture);
	button->setAnchorPoint({0.5f, 0});
	button->setWAuto(p_fitWidth);
	button->setPosition(p_x, p_y);
	return adopt(p_layer, button);
}

// The stand and the mountain: standing at (p_x, p_y), 0.98 of the height between the floor and the
// time bar.
Button *addTallButton(Layer &p_layer, const char *p_picture, const Hud &p_hud, Sprite &p_floor, float p_x, float p_y,
		const char *p_name, const AreaOptions &p_options) {
	RefPtr<Button> button = makeImageButton(p_picture);
	button->setAnchorPoint({0.5f, 0});
	// With the time bar's lower edge at 480 and a floor of 100, the button is 380 * 0.98 = 372.4
	// high; standing at 100 it ends at 472.4, just under the bar.
	button->setHAuto(heightUnderTimeBar(p_hud, p_floor) * 0.98f);
	button->setPosition(p_x, p_y);
	wire(*button, p_name, p_options);
	return adopt(p_layer, button);
}

// px and py are fractions of the tree's width and height, so the lemons keep their places on a
// tree of any size.
struct LemonPlace {
	float px, py, rotation;
};
constexpr LemonPlace kLemonPlaces[5] = {{0.3f, 0.86f, 45}, {0.42f, 0.7f, 60}, {0.54f, 0.86f, -75},
		{0.66f, 0.7f, 235}, {0.78f, 0.86f, 150}};

} // namespace

Sprite *addFloor(Layer &p_layer, const char *p_picture, float p_centreX, float p_width) {
	RefPtr<Sprite> floor = Sprite::create(p_picture);
	// "StandFloor.png" is named "standFloor".
	std::string name = std::string(p_picture).substr(0, std::string_view(p_picture).find('.'));
	// The cast matters: std::tolower is undefined for a negative char.
	name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
	floor->setName(name);
	floor->setWAuto(p_width);
	// Half its height up puts the floor's bottom at 0; the height is only known after the fit to
	// the width.
	floor->setPosition(p_centreX, floor->getH() * 0.5f);
	floor->setBackdrop(true);
	return adopt(p_layer, floor);
}

StandArea buildStandArea(Layer &p_layer, float p_width, const Hud &p_hud, float p_servings, const AreaOptions &p_options) {
	const double w = p_width;
	StandArea area;
	area.floor = addFloor(p_layer, "StandFloor.png", float(1.5 * w), p_width);

	// At 0.95 of the floor's height the stand's foot overlaps the floor slightly.
	Button *stand = addTallButton(p_layer, "Stand.png", p_hud, *area.floor, float(1.5 * w), area.floor->getH() * 0.95f,
			buttons::kLemonadeMenu, p_options);
	area.stand = stand;

	RefPtr<ProgressBar> bar = ProgressBar::create("LemonadeBar.png");
	bar->setName("lemonadeBar");
	bar->setRotation(270);
	// The bar is turned on its side, so its fitted width is its length on screen: half the stand's
	// height.
	bar->setWAuto(stand->getH() * 0.5f);
	// The stand is anchored at its foot, so half its height is added to reach its middle, while
	// its x already is the centre.
	bar->setPosition(stand->getPositionX() - stand->getW() * 0.5f - stand->getW() * 0.01f - bar->getW() * 0.5f,
			stand->getPositionY() + stand->getH() * 0.5f);
	// Ten servings fill the bar: 7 show as 70 percent.
	bar->setPercent(p_servings * 10);
	area.lemonadeBar = adopt(p_layer, bar);

	RefPtr<Sprite> outline = Sprite::create("LemonadeBarOutline.png");
	outline->setName("lemonadeBarOutline");
	outline->setPosition(bar->getPosition());
	outline->setRotation(270);
	outline->setScaleX(bar->getScaleX());
	outline->setScaleY(bar->getScaleY());
	area.lemonadeBarOutline = adopt(p_layer, outline);
	return area;
}

IceArea buildIceArea(Layer &p_layer, float p_width, float p_height, const Hud &p_hud, int p_hitsLeft,
		const PriceTag &p_manyHits, const PriceTag &p_fewHits, const AreaOptions &p_options) {
	const double w = p_width;
	const double h = p_height;
	IceArea area;
	area.floor = addFloor(p_layer, "IceFloor.png", float(0.5 * w), p_width);

	Button *mountain = addTallButton(p_layer, "IceMountainHappy.png", p_hud, *area.floor, float(0.8 * w),
			area.floor->getH(), buttons::kIceMine, p_options);
	area.iceMountain = mountain;

	RefPtr<Sprite> penguin = Sprite::create("Penguin.png");
	penguin->setName("penguin");
	penguin->setAnchorPoint({0.5f, 0});
	penguin->setHAuto(float(0.35 * h));
	penguin->setPosition(float(0.55 * w), area.floor->getH() * 0.98f);
	area.penguin = adopt(p_layer, penguin);

	const float captionSize = float(w / 24);
	auto caption = [&](const PriceTag &p_pack, float p_y) {
		RefPtr<Label> label = makeLabel(std::to_string(p_pack.amount) + " Hits", kFontTtf, captionSize);
		label->setColor(kBlack);
		// The centre is estimated from the text's length. On a screen 1200 wide the size is 50, so
		// "10 Hits", 7 characters, is centred at 7 * 50 * 0.4 = 140.
		label->setPosition(float(double(label->getString().size()) * w / 24 * 0.4), p_y);
		return adopt(p_layer, label);
	};
	area.manyHitsCaption = caption(p_manyHits, float(0.55 * h));
	area.fewHitsCaption = caption(p_fewHits, float(0.38 * h));
	// The lambda placed this caption by its own length; taking the upper caption's x instead keeps
	// the two on one centre line.
	area.fewHitsCaption->setPosition(area.manyHitsCaption->getPositionX(), float(0.38 * h));

	auto priceButton = [&](const PriceTag &p_price, Label &p_beside) {
		RefPtr<Button> button = makeTitledButton("Button2.png", p_price.title, kFontTtf, p_options.iceTitleSize);
		button->setWAuto(float(0.225 * w));
		// Both buttons are measured from the upper caption, so they share one x even if the
		// captions differ in length. For "10 Hits" on a screen 1200 wide that is 140 + 105 + 135 =
		// 380. The captions must exist before this lambda is called.
		button->setPosition(float(area.manyHitsCaption->getPositionX() +
									double(area.manyHitsCaption->getString().size()) * w / 24 * 0.3 +
									button->getW() * 0.5),
				p_beside.getPositionY());
		wire(*button, p_price.name, p_options);
		return adopt(p_layer, button);
	};
	area.buyHighIce = priceButton(p_manyHits, *area.manyHitsCaption);
	area.buyLowIce = priceButton(p_fewHits, *area.fewHitsCaption);

	RefPtr<Label> hitsLeft = makeLabel(std::to_string(p_hitsLeft), kFontTtf, captionSize);
	hitsLeft->setName("hitsLeftLabel");
	hitsLeft->setPosition(mountain->getPositionX(), mountain->getPositionY() + mountain->getH() * 0.11f);
	area.hitsLeftLabel = adopt(p_layer, hitsLeft);
	return area;
}

float standingTreeY(float p_height, float p_ground, Button &p_tree) { return p_ground * p_height + p_tree.getH() * 0.5f; }

// Far enough up to hide the whole tree: it is less than 0.7 of the screen's height tall, so even
// its foot stays above the top edge.
float parkedTreeY(float p_height) { return 2 * p_height; }

LemonTree addLemonTree(Layer &p_layer, float p_width, float p_height, const Hud &p_hud, float p_column, float p_ground,
		bool p_standing, int p_number, const char *p_pressedPicture, const AreaOptions &p_options) {
	const double w = p_width;
	Sprite &outline = *p_hud.timeBarOutline;
	RefPtr<Button> tree = Button::create("Tree1.png", p_pressedPicture);
	tree->setHAuto((outline.getPositionY() - outline.getH() * 0.5f) * 0.96f);
	// The lemon area's cell runs from -w to 0, so column 0.2 lies at -0.8w.
	const float x = float(p_column * w - w);
	tree->setPosition(x, p_standing ? standingTreeY(p_height, p_ground, *tree) : parkedTreeY(p_height));
	// Guards the two name tables: a number outside 1 to 3 would index past their ends.
	const bool named = p_number >= 1 && p_number <= int(buttons::kLemonTrees.size());
	wire(*tree, named ? buttons::kLemonTrees[size_t(p_number - 1)] : "", p_options);

	LemonTree made;
	made.tree = adopt(p_layer, tree);
	const float treeWidth = tree->getW();
	const float treeHeight = tree->getH();
	const float treeScale = tree->getScaleX();
	for (int i = 0; i < 5; ++i) {
		const LemonPlace &place = kLemonPlaces[i];
		RefPtr<Button> lemon = makeImageButton("Lemon.png");
		// 1/4.5 of the tree's displayed width at every screen size: in the tree's own units, as
		// its place is (fitted to the displayed width alone, it grew with the tree's scale twice).
		lemon->setWAuto(treeWidth / 4.5f / treeScale);
		lemon->setTag(kLemonTag);
		// A child's place is scaled again by its parent, hence the division. A tree shown 300 wide
		// at scale 0.5 puts the first lemon at 300 * 0.3 / 0.5 = 180 of its own units, 90 on
		// screen. The x scale serves the height too, which relies on both axes being scaled alike.
		lemon->setPosition(treeWidth * place.px / treeScale, treeHeight * place.py / treeScale);
		lemon->setRotation(place.rotation);
		// Tree 2 with i = 3 gives index 1 * 5 + 3 = 8, "lemon4T2". These names are also save keys,
		// so the order must not change.
		wire(*lemon, named ? buttons::kLemons[size_t(p_number - 1) * made.lemons.size() + size_t(i)] : "", p_options);
		// The lemons hang on the tree and not on the layer, so they travel with it when it comes
		// down.
		made.lemons[size_t(i)] = adopt(*tree, lemon);
	}
	return made;
}

Button *addTreePriceButton(Layer &p_layer, float p_width, float p_height, float p_column, float p_fitWidth,
		const char *p_pressedPicture, const PriceTag &p_price, const AreaOptions &p_options) {
	const double w = p_width;
	RefPtr<Button> button = makeTitledButton("Button2.png", p_price.title, kFontOtf, float(w / 14));
	button->loadTexturePressed(p_pressedPicture);
	// The same column rule as the tree's, so a price given its tree's column is centred on it.
	button->setPosition(float(p_column * w - w), float(0.4 * p_height));
	button->setWAuto(p_fitWidth);
	wire(*button, p_price.name, p_options);
	return adopt(p_layer, button);
}

std::vector<Layer *> stackAreas(Node &p_screen, const RefPtr<Layer> &p_stand, const RefPtr<Layer> &p_ice,
		const RefPtr<Layer> &p_lemon, const RefPtr<Layer> &p_manage, const RefPtr<Layer> &p_hud, float p_width,
		float p_height) {
	// Only across: a tree bought comes down from above the screen, which the stage's own clip cuts.
	auto cell = [&](Layer &p_layer, float p_left) {
		// On a screen of 1280 by 720 the lemon cell spans x from -1280 to 0 and y from -720 to
		// 1440, one screen spare above and below.
		p_layer.setClipRect({{p_left * p_width, -p_height}, {p_width, 3 * p_height}});
	};
	cell(*p_stand, 1);
	cell(*p_ice, 0);
	cell(*p_lemon, -1);
	cell(*p_manage, -2);
	// The HUD comes last at the same z-order, to lie over the areas, and gets no cell of its own.
	for (const RefPtr<Layer> &layer : {p_stand, p_ice, p_lemon, p_manage, p_hud}) {
		p_screen.addChild(layer, 0);
	}
	// The order differs from that of adding: ice, lemon, manage, stand, without the HUD. Callers
	// that index the result depend on it.
	return {p_ice.get(), p_lemon.get(), p_manage.get(), p_stand.get()};
}

ManageArea buildManageArea(Layer &p_layer, float p_width, const AreaOptions &p_options) {
	const double w = p_width;
	ManageArea area;
	area.floor = addFloor(p_layer, "ManagerFloor.png", float(-1.5 * w), p_width);
	const float floorHeight = area.floor->getH();
	// The cell starts at -2w, so each x is a fraction of the screen less 2w. The three fitted
	// widths leave gaps between them: the sugar source covers 0.02 to 0.34 of the cell, the
	// manager 0.35 to 0.65 and the fountain 0.68 to 0.96.
	area.manager = addStandingButton(p_layer, "Manager.png", float(0.3 * w), float(0.5 * w - 2 * w), floorHeight * 0.85f);
	wire(*area.manager, buttons::kAd, p_options);
	area.sugarSource =
			addStandingButton(p_layer, "SugarSource.png", float(0.32 * w), float(0.18 * w - 2 * w), floorHeight * 0.75f);
	wire(*area.sugarSource, buttons::kItem, p_options);
	area.fountain =
			addStandingButton(p_layer, "WishingFountain.png", float(0.28 * w), float(0.82 * w - 2 * w), floorHeight * 0.6f);
	wire(*area.fountain, buttons::kFountain, p_options);
	return area;
}

} // namespace zest
