/*
 * Builds the tutorial screen and walks its text box through the explanations. build lays out the
 * HUD, areas and pop-ups from fixed demonstration values, then registers the tap and Back key
 * handlers. A tap runs step, which fades the old text out, and a chain of callbacks swaps the
 * text, fades it in and advances tutorialProgression. That number is the only lock on the
 * sequence: it sits on a half while a step runs, and step acts on whole numbers only. Button
 * releases all arrive in buttonReleased, which tells the buttons apart by name.
 */
#include "tutorial_scene.h"

#include "engine/action.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "engine/state_writer.h"
#include "game/money_format.h"
#include "game/price_tag.h"
#include "game/rules.h"
#include "tutorial_texts.h"
#include "ui/bubble_setting.h"
#include "ui/button_names.h"
#include "ui/options_buttons.h"
#include "ui/pop_in.h"
#include "ui/pop_up_panel.h"
#include "ui/quit_pop_up.h"
#include "ui/scene_switch.h"
#include "ui/sound_setting.h"
#include "ui/style.h"
#include "ui/utils.h"

#include <cmath>

namespace zest {

using namespace engine;

namespace {

// Taps at 0 to 8 each show the entry of kTutorialSteps with that index; the tap at 9 clears the
// box. The end value 9.5 is not whole, so later taps do nothing.
constexpr float kLastStep = 9;
constexpr float kFinished = 9.5f;

} // namespace

RefPtr<Scene> TutorialScene::createScene() { return sceneHolding(create()); }

RefPtr<TutorialScene> TutorialScene::create() {
	// The RefPtr owns the new scene from the start, so it is released if build fails and the
	// caller gets null.
	RefPtr<TutorialScene> tutorial(new TutorialScene());
	return tutorial->build() ? tutorial : nullptr;
}

Button::Listener TutorialScene::listener() {
	// Captures this as a raw pointer, so the buttons given this listener must not call it once the
	// tutorial is gone.
	return [this](Button *p_button, TouchPhase p_phase) {
		if (p_phase == TouchPhase::Ended) {
			buttonReleased(*p_button);
		}
	};
}

int TutorialScene::pickTemp() { return temperatureDraw(random::next()); }

void TutorialScene::loadVariables() {
	// The tutorial's own values, whatever the saved game holds.
	moneyCents = kNewGameMoney;
	numLemons = numIce = numSugar = numCups = 0;
	temperature = pickTemp();
	numberOfIceHitsLeft = 0;
	reputation = 0;
	lemonadeCounter = 0;
	timeBarValue = 0;
}

bool TutorialScene::build() {
	if (!initWithGradient(kSkyTop, kSkyBottom, kSkyDirection)) {
		return false;
	}
	setName("tutorial");
	// Has to run before the HUD and the areas are built, since both are filled from these values.
	loadVariables();

	hudLayer = Layer::create();
	hudLayer->setName("hudLayer");
	HudValues values;
	values.money = formatMoney(moneyCents);
	values.numLemons = numLemons;
	values.numIce = numIce;
	values.numSugar = numSugar;
	values.numCups = numCups;
	values.temperature = temperature;
	values.timePercent = timeBarValue;
	values.reputationPercent = reputation / 10;
	HudOptions hudOptions;
	// A fixed 12 a character and a gap of 0.01w, where the game screen uses h/40 a character.
	hudOptions.spacing = {12, 0.01 * w};
	hudOptions.liveAreaButtons = false;
	hudOptions.listener = listener();
	// The area builders take this hud as an argument, so it is made before buildAreas runs.
	hud = buildHud(*hudLayer, w, h, values, hudOptions);

	buildAreas();
	areaLayers = stackAreas(*this, standLayer, iceLayer, lemonLayer, manageLayer, hudLayer, w, h);

	quitPopUp = addQuitPopUp(*this, w, h, listener());
	// Starts the list that backKey walks. buildOptionsPopUp appends to it, so this assignment has
	// to come first or it would drop the options panel.
	popUps = {quitPopUp};

	// Every tap that no live button takes reaches the text box's steps.
	TouchListener taps;
	taps.onBegan = [](const Touch &) { return true; };
	taps.onMoved = [](const Touch &) {};
	taps.onEnded = [this](const Touch &) { step(); };
	taps.swallow = true;
	addTouchListener(std::move(taps));
	addKeyListener([this](int p_keyCode) { backKey(p_keyCode); });

	// Needs priceButtons, which buildAreas fills, and the money set by loadVariables.
	buttonColors();
	buildOptionsPopUp();
	buildTextBox();

	Utils::setSceneNumber(kTutorialScene);
	isOptionsOpen = false;
	tutorialProgression = 0;
	return true;
}

void TutorialScene::buildAreas() {
	const AreaOptions inert{false, nullptr, float(w / 12.0)};
	standLayer = Layer::create();
	standLayer->setName("standLayer");
	buildStandArea(*standLayer, w, hud, lemonadeCounter, inert);

	iceLayer = GradientLayer::create(kSkyTop, kSkyBottom, kSkyDirection);
	iceLayer->setName("iceLayer");
	// These stay references because priceButtons keeps their addresses: a local copy would leave
	// those pointers dangling once this method returns.
	const Purchase &manyHits = purchaseFor("buyHighIce");
	const Purchase &fewHits = purchaseFor("buyLowIce");
	iceArea = buildIceArea(*iceLayer, w, h, hud, numberOfIceHitsLeft, priceTag(manyHits), priceTag(fewHits), inert);

	// One tree in the middle, and the price buttons of the outer columns' trees.
	lemonLayer = Layer::create();
	lemonLayer->setName("lemonLayer");
	addFloor(*lemonLayer, "LemonFloor.png", -0.5f * w, w);
	addLemonTree(*lemonLayer, w, h, hud, 0.5f, 0.01f, true, 0, "", inert);
	// The result is dereferenced unchecked, so purchases for trees 1 and 3 must exist.
	const Purchase &firstTree = *treePurchase(1);
	const Purchase &lastTree = *treePurchase(3);
	treePriceButtons[0] =
			addTreePriceButton(*lemonLayer, w, h, 0.175f, 0.3f * w, "ButtonClicked2.png", priceTag(firstTree), inert);
	// Takes its width from the first button so that the two match, which is why that one is built
	// before it.
	treePriceButtons[1] =
			addTreePriceButton(*lemonLayer, w, h, 0.825f, treePriceButtons[0]->getW(), "", priceTag(lastTree), inert);
	priceButtons = {ShownPrice{treePriceButtons[0], &firstTree}, ShownPrice{treePriceButtons[1], &lastTree},
			ShownPrice{iceArea.buyHighIce, &manyHits}, ShownPrice{iceArea.buyLowIce, &fewHits}};

	manageLayer = Layer::create();
	manageLayer->setName("manageLayer");
	buildManageArea(*manageLayer, w, inert);
}

void TutorialScene::buttonColors() {
	// Colours follow moneyCents as it is now; they do not update by themselves if it changes.
	for (const ShownPrice &price : priceButtons) {
		price.button->setColor(canAfford(moneyCents, price.purchase->cost) ? kAffordableGreen : kUnaffordableRed);
	}
}

void TutorialScene::buildOptionsPopUp() {
	Sprite *background = addPopUpPanel(*this, optionsPopUp, "optionsPopUp", kOptionsPopUpZ, 0.93f * w, {0.5f * w, 0.5f * h});
	popUps.push_back(optionsPopUp);

	// Returning a raw pointer works because the pop-up holds the button as a child after the local
	// RefPtr is gone.
	auto button = [&](const char *p_picture, const char *p_name) {
		RefPtr<Button> made = makeImageButton(p_picture);
		made->setWAuto(0.25f * w);
		made->setName(p_name);
		made->addTouchEventListener(listener());
		optionsPopUp->addChild(made);
		return made.get();
	};
	button("Home.png", buttons::kHome)->setPosition(0.25f * w, 0.5f * h);
	volumeButton = button(applySoundSetting(MusicVolume::Always), buttons::kVolume);
	volumeButton->setPosition(0.75f * w, 0.5f * h);
	bubbleToggle = addBubbleToggle(*optionsPopUp, 0.2f * w, 0.5f * w, 0.5f * h, listener());
	addCloseButton(*optionsPopUp, *background, w, buttons::kExitOptions, listener());
}

void TutorialScene::buildTextBox() {
	RefPtr<Sprite> box = Sprite::create(kTextBoxPicture);
	box->setName("textBox");
	box->setPosition(0.5f * w, 0.5f * h);
	RefPtr<Label> label = makeLabel(kTutorialOpeningText, kFontTtf, w / 28, 0.75f * w);
	label->setName("textLabel");
	label->setColor(kBlack);
	label->setAlignment(TextAlignment::Center);
	label->setPosition(0.5f * w, 0.5f * h);
	textBox = box.get();
	textLabel = label.get();
	// Works through textBox and textLabel, so both members must be set by now.
	sizeTextBox();
	addChild(box, 0);
	addChild(label, 0);
	// The box turns slightly see-through while the text stays opaque.
	box->runAction(FadeTo::create(3.0, 200));
	label->runAction(FadeTo::create(3.0, 255));
}

void TutorialScene::sizeTextBox() {
	// A margin of w/56 on every side: the box is stretched on each axis on its own.
	const double margin = w / 28.0;
	const Size text = textLabel->getContentSize();
	textBox->setW(float(text.width + margin));
	textBox->setH(float(text.height + margin));
}

void TutorialScene::step() {
	const float progression = tutorialProgression;
	// The exact comparison is sound because progress moves in halves, which a float holds without
	// rounding.
	const bool whole = progression == std::floor(progression);
	if (whole && progression <= kLastStep) {
		// Between steps only the build's fades can still be running; left alone, they would carry
		// the new text's fade in from wherever they have got to instead of from clear.
		textBox->stopAllActions();
		textLabel->stopAllActions();
	}
	if (whole && progression >= 0 && progression < kLastStep) {
		const TutorialStep &next = kTutorialSteps[size_t(progression)];
		if (next.move != 0) {
			// The slide takes 0.3 s and the whole step 1.5 s, so one slide is over before the next
			// tap can start another. The moves are relative and add up from step to step.
			for (Layer *layer : areaLayers) {
				layer->runAction(MoveBy::create(0.3, {float(next.move) * w, 0}));
			}
		}
		textLabel->runAction(FadeTo::create(0.5, 0));
		const char *text = next.text;
		// The text is swapped when the box has faded to nothing, so the change of words and size
		// is not seen. Only the pointer is captured, so the string has to outlive the fade.
		textBox->runAction(Sequence::create({FadeTo::create(0.5, 0), CallBack::create([this, text] { setTextString(text); })}));
		// Moves to the half at once, so a second tap during the fades finds no whole number and is
		// ignored.
		tutorialProgression = progression + 0.5f;
	} else if (progression == kLastStep) {
		textLabel->runAction(FadeTo::create(0.5, 0));
		textBox->runAction(FadeTo::create(0.5, 0));
		tutorialProgression = kFinished;
	}
}

void TutorialScene::setTextString(const char *p_text) {
	textLabel->setString(p_text);
	// Comes after setString because the box is measured from the label's new size.
	sizeTextBox();
	// The callback at the end of this fade is what readies the next tap. If the box's actions were
	// stopped midway, progress would stay on a half and further taps would do nothing.
	textBox->runAction(
			Sequence::create({FadeTo::create(1.0, 200), CallBack::create([this] { increaseTutorialProgression(); })}));
	textLabel->runAction(FadeTo::create(1.0, 255));
}

// Completes the step: from 0.5, set by the tap, to 1, where the next tap counts.
void TutorialScene::increaseTutorialProgression() { tutorialProgression += 0.5f; }

void TutorialScene::openOptions() { popInPanel(*optionsPopUp); }

void TutorialScene::buttonReleased(Button &p_button) {
	const std::string &name = p_button.getName();
	if (name == buttons::kNo) {
		quitPopUp->setVisible(false);
	}
	if (name == buttons::kYes) {
		SceneDirector::getInstance().end();
	}
	// The flag keeps a second press of the gear from popping in a panel that is already open.
	if (name == buttons::kOptions && !isOptionsOpen) {
		isOptionsOpen = true;
		openOptions();
	}
	answerOptionsButton(name, *volumeButton, *bubbleToggle);
	if (name == buttons::kExitOptions) {
		isOptionsOpen = false;
		optionsPopUp->setVisible(false);
	}
}

void TutorialScene::backKey(int p_keyCode) {
	if (p_keyCode != keys::back) {
		return;
	}
	// Back closes whatever is open; only with nothing open does it ask whether to quit.
	int hidden = 0;
	for (Layer *popUp : popUps) {
		if (popUp->isVisible()) {
			popUp->setVisible(false);
			++hidden;
			// Without this reset the flag would stay set after Back closed the panel, and the gear
			// would no longer open it.
			if (popUp == optionsPopUp) {
				isOptionsOpen = false;
			}
		}
	}
	if (hidden == 0) {
		popInPanel(*quitPopUp);
	}
}

void TutorialScene::describe(StateWriter &p_writer) const {
	// Written as it stands, so a half here means the state was taken in the middle of a step, or
	// at 9.5 after the last one.
	p_writer.state("tutorialProgression", tutorialProgression);
	p_writer.state("isOptionsOpen", isOptionsOpen);
	p_writer.state("text", textLabel->getString());
	p_writer.state("moneyCents", moneyCents);
	p_writer.state("temperature", temperature);
}

} // namespace zest
