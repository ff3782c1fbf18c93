// The four play areas of the game screen, which the tutorial also shows as a still copy: the stand,
// the ice mountain, the lemon trees and the management area. They lie side by side in one strip,
// each one screen wide, inside their own layers (stand: x from w to 2w; ice: 0 to w; lemon: -w to 0;
// management: -2w to -w). The builders add the nodes to the given layer; what differs between the
// game and the tutorial comes in as options. The pointers returned do not own the nodes, which live
// as long as their layer.
#pragma once

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/progress_bar.h"
#include "engine/sprite.h"
#include "hud.h"

#include <array>
#include <string>
#include <vector>

namespace zest {

// The number that tells a lemon from the other buttons of its tree and area: the lemons act on the
// finger going down.
inline constexpr int kLemonTag = 1;

// What a price button of an area shows: its name when live, its title (the price as the money
// format writes it) and how much it buys. The purchase table holds all three.
struct PriceTag {
	std::string name;
	std::string title;
	int amount = 0;
};

struct AreaOptions {
	// Live buttons carry their names and report to the listener; otherwise they are inert and
	// nameless, so a tap on them goes on to the screen's own touch listener.
	bool live = true;
	engine::Button::Listener listener;
	// Title size of the ice price buttons, in the buttons' own units.
	float iceTitleSize = 0;
};

struct StandArea {
	engine::Sprite *floor = nullptr;
	engine::Button *stand = nullptr;
	engine::ProgressBar *lemonadeBar = nullptr;
	engine::Sprite *lemonadeBarOutline = nullptr;
};

struct IceArea {
	engine::Sprite *floor = nullptr;
	engine::Button *iceMountain = nullptr;
	engine::Sprite *penguin = nullptr;
	engine::Label *manyHitsCaption = nullptr;
	engine::Label *fewHitsCaption = nullptr;
	engine::Button *buyHighIce = nullptr;
	engine::Button *buyLowIce = nullptr;
	engine::Label *hitsLeftLabel = nullptr;
};

struct LemonTree {
	engine::Button *tree = nullptr;
	std::array<engine::Button *, 5> lemons{};
};

struct ManageArea {
	engine::Sprite *floor = nullptr;
	engine::Button *manager = nullptr;
	engine::Button *sugarSource = nullptr;
	engine::Button *fountain = nullptr;
};

// A floor picture one screen wide, lying on the bottom edge, centred at p_centreX.
engine::Sprite *addFloor(engine::Layer &p_layer, const char *p_picture, float p_centreX, float p_width);

// The stand with the jar's bar beside it, in the strip from w to 2w. The bar shows p_servings × 10 %.
StandArea buildStandArea(engine::Layer &p_layer, float p_width, const Hud &p_hud, float p_servings,
		const AreaOptions &p_options);

// The penguin's mountain, the two packs of taps for sale (the larger first) and the taps left, in
// the strip from 0 to w.
IceArea buildIceArea(engine::Layer &p_layer, float p_width, float p_height, const Hud &p_hud, int p_hitsLeft,
		const PriceTag &p_manyHits, const PriceTag &p_fewHits, const AreaOptions &p_options);

// One lemon tree in column p_column (a fraction of the width) of the lemon strip, with its five
// lemons (tag kLemonTag). Live, tree p_number (1-3) and its lemons carry the names of
// buttons::kLemonTrees and buttons::kLemons. A standing tree stands p_ground × h above the bottom
// edge; one that is not stands parked above the screen. p_pressedPicture may be empty.
LemonTree addLemonTree(engine::Layer &p_layer, float p_width, float p_height, const Hud &p_hud, float p_column,
		float p_ground, bool p_standing, int p_number, const char *p_pressedPicture, const AreaOptions &p_options);
// A tree's price button in column p_column of the lemon strip, p_fitWidth wide.
engine::Button *addTreePriceButton(engine::Layer &p_layer, float p_width, float p_height, float p_column,
		float p_fitWidth, const char *p_pressedPicture, const PriceTag &p_price, const AreaOptions &p_options);
// Where a tree stands, and where one not bought yet is parked.
float standingTreeY(float p_height, float p_ground, engine::Button &p_tree);
float parkedTreeY(float p_height);

// Puts the four areas and the HUD on p_screen, each later one drawn above the earlier ones, and
// keeps each area's art inside its own screen of the strip (the pictures of a narrow frame are
// wider than their share: a mountain's flank or a tree would show in the next area). Neither
// what is drawn there nor a tap there reaches the next area's nodes. Returns the areas in the
// order the strip numbers them: ice, lemons, manage, stand.
std::vector<engine::Layer *> stackAreas(engine::Node &p_screen, const engine::RefPtr<engine::Layer> &p_stand,
		const engine::RefPtr<engine::Layer> &p_ice, const engine::RefPtr<engine::Layer> &p_lemon,
		const engine::RefPtr<engine::Layer> &p_manage, const engine::RefPtr<engine::Layer> &p_hud, float p_width,
		float p_height);

// The manager, the sugar source and the wishing fountain, in the strip from -2w to -w.
ManageArea buildManageArea(engine::Layer &p_layer, float p_width, const AreaOptions &p_options);

} // namespace zest
