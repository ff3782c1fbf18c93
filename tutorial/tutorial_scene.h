// TutorialScene: a still copy of the game screen, filled with demonstration values, with a text
// box in the middle that steps through ten explanations as the player taps, sliding the area
// strip to each area in turn. Nothing of the game runs here: no customers, no clock, no
// purchases, no saving; the area buttons and every node of the areas are inert. The live controls
// are the settings gear with its options pop-up (home, sound, close) and the quit question of the
// Back key. Made by createScene; owned by its scene.
#pragma once

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/scene.h"
#include "engine/scene_director.h"
#include "engine/sprite.h"
#include "ui/hud.h"
#include "ui/play_areas.h"

#include <string>
#include <vector>

namespace zest {

struct Purchase;

class TutorialScene : public engine::GradientLayer {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<TutorialScene> create();
	const char *typeName() const override { return "TutorialScene"; }
	// The text box's picture, which no other screen shows.
	static constexpr const char *kTextBoxPicture = "TutorialBackground.png";

	void loadVariables();
	int pickTemp();
	// Shows p_text in the box, sized to it, and fades both in; the next tap is taken after.
	void setTextString(const char *p_text);
	void increaseTutorialProgression();
	void openOptions();
	// Colours the four price buttons once, by the demonstration money and the game's rule.
	void buttonColors();
	void describe(engine::StateWriter &p_writer) const override;

	// The demonstration state.
	int moneyCents = 0;
	int numLemons = 0;
	int numIce = 0;
	int numSugar = 0;
	int numCups = 0;
	int temperature = 0;
	int numberOfIceHitsLeft = 0;
	float reputation = 0;
	float lemonadeCounter = 0;
	float timeBarValue = 0;

	// Whole numbers: waiting for the tap of that step; halves: a step is running; 9.5: done.
	float tutorialProgression = 0;
	bool isOptionsOpen = false;

	engine::RefPtr<engine::Layer> hudLayer;
	engine::RefPtr<engine::Layer> standLayer;
	engine::RefPtr<engine::GradientLayer> iceLayer;
	engine::RefPtr<engine::Layer> lemonLayer;
	engine::RefPtr<engine::Layer> manageLayer;
	std::vector<engine::Layer *> areaLayers;
	std::vector<engine::Layer *> popUps;
	engine::Layer *quitPopUp = nullptr;
	engine::Layer *optionsPopUp = nullptr;
	engine::Button *volumeButton = nullptr;
	engine::Button *bubbleToggle = nullptr; // the thought-bubble setting
	engine::Sprite *textBox = nullptr;
	engine::Label *textLabel = nullptr;
	Hud hud;
	IceArea iceArea;
	std::array<engine::Button *, 2> treePriceButtons{};
	// Each price button with the purchase it shows.
	struct ShownPrice {
		engine::Button *button = nullptr;
		const Purchase *purchase = nullptr;
	};
	std::array<ShownPrice, 4> priceButtons{};

private:
	TutorialScene() = default;
	bool build();
	void buildAreas();
	void buildOptionsPopUp();
	void buildTextBox();
	void sizeTextBox();
	void step();
	void buttonReleased(engine::Button &p_button);
	void backKey(int p_keyCode);
	engine::Button::Listener listener();

	// The stage the screen is laid out in, as it is when the screen is made.
	float w = engine::SceneDirector::getInstance().getVisibleSize().width;
	float h = engine::SceneDirector::getInstance().getVisibleSize().height;
};

} // namespace zest
