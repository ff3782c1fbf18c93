// GameScene: making the screen, the HUD and the four play areas, the slide between areas, and
// what automation dumps show of it.
#include "game_scene.h"

#include "customer.h"

#include "engine/action.h"
#include "engine/input.h"
#include "engine/scene_director.h"
#include "engine/state_writer.h"
#include "money_format.h"
#include "price_tag.h"
#include "saved_game.h"
#include "ui/bubble_setting.h"
#include "ui/quit_pop_up.h"
#include "ui/scene_switch.h"
#include "ui/style.h"
#include "ui/utils.h"

namespace zest {

using namespace engine;

namespace {

struct TreeColumn {
	float column; // fraction of the width
	float ground; // fraction of the height a loaded tree stands above the bottom edge
};
constexpr TreeColumn kTreeColumns[3] = {{0.175f, 0.02f}, {0.5f, 0.01f}, {0.825f, 0.01f}};

} // namespace

bool newGame = false;

RefPtr<Scene> GameScene::createScene(bool p_newGame) {
	// This must be set before create(), because build reads newGame in loadVariables and again in
	// buildLemonLayer.
	newGame = p_newGame;
	return sceneHolding(create(), kLayerTag);
}

// The RefPtr takes the screen before build runs, so a failed build releases it when this returns
// null.
RefPtr<GameScene> GameScene::create() {
	RefPtr<GameScene> game(new GameScene());
	return game->build() ? game : nullptr;
}

Button::Listener GameScene::listener() {
	return [this](Button *p_button, TouchPhase p_phase) { buttonCallback(p_button, p_phase); };
}

bool GameScene::build() {
	if (!initWithGradient(kSkyTop, kSkyBottom, kSkyDirection)) {
		return false;
	}
	setName("game");
	// The season has to be in place before the builders run, since they read stock, reputation,
	// jar, trees and ice hits from state.
	loadVariables(newGame);
	// Takes the day's starting money and reputation from the loaded state. With 4000 cents at the
	// start, 500 taken and 3700 left, moneySpent gives 4000 + 500 - 3700 = 800.
	today = DayStats::startingFrom(state);
	Customer::preloadThoughts();
	buildHud();
	buildStandLayer();
	// switchArea measures its slides from this value, so it has to name the area on screen when
	// the build ends.
	currentArea = kIceArea;
	buildIceLayer();
	buildLemonLayer();
	buildManageLayer();

	// Needs the HUD and all four area layers built; switchArea later moves the layers in this
	// list.
	areaLayers = stackAreas(*this, standLayer, iceLayer, lemonLayer, manageLayer, hudLayer, w, h);

	quitPopUp = addQuitPopUp(*this, w, h, listener());
	buildPanels();

	TouchListener swallowAll;
	// Returning true claims the touch, and the swallow flag keeps it from going on to listeners
	// behind this one.
	swallowAll.onBegan = [](const Touch &) { return true; };
	swallowAll.onMoved = [](const Touch &) {};
	swallowAll.onEnded = [](const Touch &) {};
	swallowAll.swallow = true;
	addTouchListener(std::move(swallowAll));
	addKeyListener([this](int p_keyCode) { backKey(p_keyCode); });

	buttonColors();
	scheduleUpdate();
	dayTimer = 0;
	isDayOver = false;
	isPaused = false;
	iceMountainSad = false;
	iceMountainSadTime = 0;
	customerSide = 0;
	changeTimeBetweenCustomers();

	buildOptionsPanel();
	buildDayOverPanel();

	RefPtr<Layer> customers = Layer::create();
	customers->setName("customerLayer");
	// The local RefPtr ends with build. As a child of standLayer the layer lives on for this plain
	// pointer, and the customers slide with the stand.
	customerLayer = customers.get();
	standLayer->addChild(customers);

	isLargeScreen = h > 768;

	Utils::setSceneNumber(kGameScene);
	buttonColors();
	// Comes after every builder because it writes the recipe, price and day labels as well as the
	// HUD.
	updateLabel();
	return true;
}

void GameScene::buildHud() {
	hudLayer = Layer::create();
	hudLayer->setName("hudLayer");
	HudValues values;
	values.money = formatMoney(state.moneyCents);
	values.numLemons = state.numLemons;
	values.numIce = state.numIce;
	values.numSugar = state.numSugar;
	values.numCups = state.numCups;
	values.temperature = state.temperature;
	values.timePercent = dayTimer;
	// Reputation runs 0-1000, so 500 becomes 50 percent.
	values.reputationPercent = state.reputation / 10;
	HudOptions options;
	options.spacing = {h / 40.0, 0};
	options.liveAreaButtons = true;
	options.listener = listener();
	// The zest:: is needed because this member function hides the free function of the same name.
	// The area builders take the resulting hud, so this step precedes them.
	hud = zest::buildHud(*hudLayer, w, h, values, options);
}

void GameScene::buildStandLayer() {
	standLayer = Layer::create();
	standLayer->setName("standLayer");
	AreaOptions options{true, listener(), 0};
	standArea = buildStandArea(*standLayer, w, hud, state.lemonadeCounter, options);
}

void GameScene::buildIceLayer() {
	iceLayer = GradientLayer::create(kSkyTop, kSkyBottom, kSkyDirection);
	iceLayer->setName("iceLayer");
	AreaOptions options{true, listener(), w / 14};
	iceArea = buildIceArea(*iceLayer, w, h, hud, state.numberOfIceHitsLeft, priceTag(purchaseFor("buyHighIce")),
			priceTag(purchaseFor("buyLowIce")), options);
}

void GameScene::buildLemonLayer() {
	lemonLayer = Layer::create();
	lemonLayer->setName("lemonLayer");
	addFloor(*lemonLayer, "LemonFloor.png", -0.5f * w, w);
	const AreaOptions options{true, listener(), 0};
	const bool bought[3] = {state.isTree1Purchased, state.isTree2Purchased, state.isTree3Purchased};
	for (int k = 0; k < 3; ++k) {
		buyTreeButtons[size_t(k)] = addTreePriceButton(*lemonLayer, w, h, kTreeColumns[k].column, 0.3f * w, "",
				priceTag(*treePurchase(k + 1)), options);
		LemonTree tree = addLemonTree(*lemonLayer, w, h, hud, kTreeColumns[k].column, kTreeColumns[k].ground,
				bought[k], k + 1, "Tree1.png", options);
		lemonTrees[size_t(k)] = tree.tree;
		for (size_t i = 0; i < 5; ++i) {
			// Lemon index 1 of tree index 2 goes to slot 11. saveLemons pairs the same slots with
			// the saved keys, so changing this order would give saved flags to the wrong lemons.
			lemonButtons[size_t(k) * 5 + i] = tree.lemons[i];
		}
		buyTreeButtons[size_t(k)]->setVisible(!bought[k]);
	}
	// A new season keeps the lemons as addLemonTree made them. For a loaded one, the loop's second
	// bound leaves lemons without a saved flag as built.
	if (!newGame) {
		// Bit b is lemon (b mod 5) + 1 of tree (b div 5) + 1, the order of lemonButtons.
		for (size_t bit = 0; bit < lemonButtons.size() && bit < savedLemons.size(); ++bit) {
			lemonButtons[bit]->setVisible(savedLemons[bit]);
		}
	}
}

void GameScene::buildManageLayer() {
	manageLayer = Layer::create();
	manageLayer->setName("manageLayer");
	manageArea = buildManageArea(*manageLayer, w, AreaOptions{true, listener(), 0});
}

void GameScene::switchArea(int p_target) {
	// Area numbers grow towards the left of the strip, so a higher target moves the layers right:
	// from ice (2) to management (4) is +2 widths. The same area gives 0 and no slide.
	const int move = p_target - currentArea;
	if (move != 0) {
		for (Layer *layer : areaLayers) {
			layer->runAction(MoveBy::create(0.3, {float(move) * w, 0}));
		}
	}
	// Changes at once, not when the 0.3 second slide ends, so the next call measures from the new
	// target.
	currentArea = p_target;
}

void GameScene::describe(StateWriter &p_writer) const {
	describeSavedGame(p_writer, state);
	p_writer.state("dayTimer", dayTimer);
	p_writer.state("customerTimer", customerTimer);
	p_writer.state("timeBetweenCustomers", timeBetweenCustomers);
	p_writer.state("customerSide", customerSide);
	p_writer.state("isPaused", isPaused);
	p_writer.state("isDayOver", isDayOver);
	p_writer.state("isLargeScreen", isLargeScreen);
	p_writer.state("iceMountainSad", iceMountainSad);
	p_writer.state("iceMountainSadTime", iceMountainSadTime);
	// One character per flag in key order, so true, false, true reads "101"; a new season gives an
	// empty string.
	std::string lemons;
	for (size_t bit = 0; bit < savedLemons.size(); ++bit) {
		lemons += savedLemons[bit] ? '1' : '0';
	}
	p_writer.state("savedLemons", lemons);
	p_writer.state("currentArea", currentArea);
	p_writer.state("selectedTree", selectedTree);
	p_writer.state("newGame", newGame);
	p_writer.state("customersToday", today.customers);
	p_writer.state("firstCustomerAt", today.firstCustomerAt);
	p_writer.state("decisionsToday", today.decisions);
	p_writer.state("buyersToday", today.buyers);
	p_writer.state("salesToday", today.sales);
	p_writer.state("reputationRisesToday", today.reputationRises);
	p_writer.state("jarsMadeToday", today.jarsMade);
	p_writer.state("moneyTakenToday", today.moneyTaken);
	// The sum is a long long made from three ints, small enough for a double to hold exactly.
	p_writer.state("moneySpentToday", double(today.moneySpent(state)));
	p_writer.state("reputationGainedToday", today.reputationGained(state));
	p_writer.state("thoughtBubbles", thoughtBubblesShown());
}

} // namespace zest
