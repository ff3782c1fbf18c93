// GameScene: the screen a season is played on, and the season itself. Four play areas lie side by
// side in one strip (management, lemon trees, ice, stand) under a HUD that never moves; the area
// buttons slide the strip. Days run here: customers come, decide and buy, the day ends and the game
// is saved; the trees and the mountain give stock, and the panels sell the rest.
//
// Made by createScene, which adds it to a new scene with tag 1 (the background handler finds it
// by that tag); owned by that scene and released when the director replaces it. Only customers and
// flying ice piles are made and destroyed while it runs; they remove themselves at the end of
// their actions. Everything runs on the main thread: the build, the per-frame update, the button
// call-back, the listeners and the call-backs at the ends of actions, one at a time.
//
// The implementation is spread by concern: game_scene.cpp (building and the area switch),
// game_panels.cpp (the pop-up panels), game_save.cpp (loading and saving), game_hud.cpp (HUD
// refresh and affordability colours), game_day.cpp (the frame update, the day end and the season
// end), game_customers.cpp (customers and sales), game_input.cpp (buttons, pause and the Back key)
// and game_trees.cpp (trees, lemons and the ice mountain).
#pragma once

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/progress_bar.h"
#include "engine/scene.h"
#include "engine/scene_director.h"
#include "engine/sprite.h"
#include "game_state.h"
#include "rules.h"
#include "ui/hud.h"
#include "ui/play_areas.h"
#include "ui/text_builder.h"

#include <array>
#include <string>
#include <vector>

namespace zest {

class Customer;

// Whether the next game screen starts a new season (true) or continues the saved one; set by
// GameScene::createScene and kept between builds.
extern bool newGame;

class GameScene : public engine::GradientLayer {
public:
	static constexpr int kLayerTag = 1;
	enum Area : int { kStandArea = 1, kIceArea = 2, kLemonArea = 3, kManageArea = 4 };

	// A new scene holding a new game screen: a new season (true) or the saved one (false).
	static engine::RefPtr<engine::Scene> createScene(bool p_newGame);
	// The screen itself, built for the current value of newGame; null if the build fails.
	static engine::RefPtr<GameScene> create();
	const char *typeName() const override { return "GameScene"; }

	// State and save ---------------------------------------------------------------------------
	void loadVariables(bool p_newGame);
	// The end-of-day save: every key of the season, then "ExistingGame" 1.
	void saveEverything();
	void saveLemons();
	std::vector<bool> getLemons();

	// HUD ---------------------------------------------------------------------------------------
	// Rewrites every number shown (money, stock, reputation, taps, recipe, price, day).
	void updateLabel();
	// Greens the purchase buttons the money covers, reds the others; shows each advertising
	// column's price or its days left.
	void buttonColors();

	// The day ------------------------------------------------------------------------------------
	void update(float p_dt) override;
	void dayEnded();
	int pickTemp();
	void changeTimeBetweenCustomers();

	// Customers and sales -------------------------------------------------------------------------
	void createCustomer();
	void restartRunningAnimation(Customer *p_customer);
	void customerDetermineToBuyLemonade(Customer *p_customer);
	void customerBuyLemonade(Customer *p_customer);
	void refillLemonadeJar();
	void addIce();
	// The name of the ice piles flying from the mountain to the HUD.
	static constexpr const char *kIcePileName = "icePile";

	// Trees and the mountain -----------------------------------------------------------------------
	void purchaseTree(int p_tree);
	// 1-3 one tree, 4 every tree.
	void waterTree(int p_tree);
	int numberOfVisibleTreeChildren(int p_tree);

	// Input, pause and the Back key -----------------------------------------------------------------
	void buttonCallback(engine::Button *p_button, engine::TouchPhase p_phase);
	void backKey(int p_keyCode);
	void openOptions();
	void closeOptions();
	bool popUpExists() const;
	// Hides every panel of popUps, in list order, without animation.
	void hidePopUps();
	// Slides the strip so that area p_target (1 stand, 2 ice, 3 lemon, 4 manage) fills the screen.
	void switchArea(int p_target);

	void describe(engine::StateWriter &p_writer) const override;

	// The season (saved) ----------------------------------------------------------------------------
	GameState state;

	// The day (not saved) -----------------------------------------------------------------------------
	float dayTimer = 0;             // seconds into the day, 0-60
	float customerTimer = 0;        // seconds gathered towards the next customer
	float timeBetweenCustomers = 0; // seconds
	int customerSide = 0;           // side of the last customer made: 1 or 2
	bool isPaused = false;          // options panel or quit question up
	bool isDayOver = false;         // day-over panel up, or the season has ended
	bool isLargeScreen = false;     // stage more than 768 pixels high
	bool iceMountainSad = false;
	float iceMountainSadTime = 0;   // seconds
	std::vector<bool> savedLemons;  // lemon flags of a continued game, in key order
	int currentArea = kIceArea;
	// What the current day's customers did, for the day's report and automation dumps; started
	// afresh when a day starts.
	struct DayStats {
		int customers = 0;
		float firstCustomerAt = -1; // dayTimer when the first customer came
		int decisions = 0;
		int buyers = 0;
		int sales = 0;          // buyers who found lemonade and a cup at their sale
		int reputationRises = 0;
		int jarsMade = 0;
		int moneyTaken = 0;     // cents the sales brought
		int moneyAtStart = 0;   // cents
		float reputationAtStart = 0;
		static DayStats startingFrom(const GameState &p_state) {
			DayStats stats;
			stats.moneyAtStart = p_state.moneyCents;
			stats.reputationAtStart = p_state.reputation;
			return stats;
		}
		// Every change of money is a sale or a purchase, so what the day spent is what is missing.
		long long moneySpent(const GameState &p_state) const {
			return (long long)moneyAtStart + moneyTaken - p_state.moneyCents;
		}
		int reputationGained(const GameState &p_state) const { return int(p_state.reputation - reputationAtStart); }
	};
	DayStats today;
	int selectedTree = 0;           // the tree whose watering panel was opened last

	// Nodes: children of this screen, living as long as it ------------------------------------------
	engine::RefPtr<engine::Layer> hudLayer;
	engine::RefPtr<engine::Layer> standLayer;
	engine::RefPtr<engine::GradientLayer> iceLayer;
	engine::RefPtr<engine::Layer> lemonLayer;
	engine::RefPtr<engine::Layer> manageLayer;
	engine::Layer *customerLayer = nullptr;
	std::vector<engine::Layer *> areaLayers;
	Hud hud;
	StandArea standArea;
	IceArea iceArea;
	ManageArea manageArea;
	std::array<engine::Button *, 3> lemonTrees{};
	std::array<engine::Button *, 3> buyTreeButtons{};
	std::array<engine::Button *, 15> lemonButtons{};

	engine::Layer *quitPopUp = nullptr;
	engine::Layer *waterTreePopUp = nullptr;
	engine::Layer *adPopUp = nullptr;
	engine::Layer *itemPopUp = nullptr;
	engine::Layer *fountainPopUp = nullptr;
	engine::Layer *lemonadeMenuPopUp = nullptr;
	engine::Layer *optionsPopUp = nullptr;
	engine::Layer *dayOverPopUp = nullptr;
	std::vector<engine::Layer *> popUps;

	engine::Label *flyerDaysLabel = nullptr;
	engine::Label *internetDaysLabel = nullptr;
	engine::Label *tvDaysLabel = nullptr;
	engine::Label *recipeLemonLabel = nullptr;
	engine::Label *recipeSugarLabel = nullptr;
	engine::Label *recipeIceLabel = nullptr;
	engine::Label *priceLabel = nullptr;
	engine::Label *dayLabel = nullptr;
	engine::Button *volumeButton = nullptr;
	engine::Button *bubbleToggle = nullptr;
	engine::Sprite *dayOverBackground = nullptr;
	engine::Label *dayOverLabel = nullptr;
	engine::Label *daysLeftLabel = nullptr;
	engine::Button *continueButton = nullptr;
	// The day's report on the day-over panel: visitors, buyers and cups; money taken and spent
	// and reputation gained.
	engine::Label *dayReportCustomers = nullptr;
	engine::Label *dayReportMoney = nullptr;

private:
	GameScene() = default;
	bool build();
	// Build steps, in the order the build runs them.
	void buildHud();
	void buildStandLayer();
	void buildIceLayer();
	void buildLemonLayer();
	void buildManageLayer();
	// The five panels of popUps' first places, one builder each, in that order.
	void buildPanels();
	void buildWaterTreePanel();
	void buildAdPanel();
	void buildItemPanel();
	void buildFountainPanel();
	void buildLemonadeMenuPanel();
	void buildOptionsPanel();
	void buildDayOverPanel();
	// Adds a hidden panel layer named p_name at p_z and its background picture, p_width wide at (0.5w, p_y).
	engine::Sprite *addPanel(engine::Layer *&r_panel, const char *p_name, int p_z, float p_width, float p_y);
	engine::Button *addCloseButton(engine::Layer &p_panel, engine::Sprite &p_background, const char *p_name);
	// p_purchase's button, titled with its cost, 0.225 of p_background wide at (p_x, p_y).
	engine::Button *addPriceButton(engine::Layer &p_panel, engine::Sprite &p_background, const Purchase &p_purchase,
			float p_titleSize, float p_x, float p_y);

	void pauseCustomers();
	void resumeCustomers();
	void endSeason();
	// Gives the ice of every pile still flying at once and takes the piles away.
	void landFlyingIce();
	// "Day N Over" and "M Days Left" for the day in state.
	void writeDayOverTexts();
	// The day's report from today's figures.
	void writeDayReport();
	void mineIce(engine::Button &p_mountain);
	void pickLemon();
	void buttonBegan(engine::Button &p_button);
	void buttonEnded(engine::Button &p_button);
	void buttonEndedInPlay(const std::string &p_name);
	engine::Button::Listener listener();

	// The stage the screen is laid out in, as it is when the screen is made.
	float w = engine::SceneDirector::getInstance().getVisibleSize().width;
	float h = engine::SceneDirector::getInstance().getVisibleSize().height;
	TextBuilder textBuilder;
	engine::Size reportBox_; // room for each column of the day's report
	std::vector<engine::Button *> purchaseButtons_; // parallel to kPurchases
};

} // namespace zest
