/*
 * Builds the main menu and decides how a game is begun. Play either starts a new season at once
 * or, when the store marks an existing game, opens a pop-up whose two buttons lead to startGame().
 * All buttons, including those of the pop-ups, report to buttonReleased(), which reads
 * continuePopUp, so build() has to create that panel before any release can arrive. Leaving for a
 * game or the tutorial also hides the ad banner that build() shows.
 */
#include "hello_world.h"

#include "engine/ad_service.h"
#include "engine/audio_player.h"
#include "engine/key_value_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "game/saved_game.h"
#include "tutorial/tutorial_scene.h"
#include "ui/button_names.h"
#include "ui/pop_in.h"
#include "ui/pop_up_panel.h"
#include "ui/quit_pop_up.h"
#include "ui/scene_switch.h"
#include "ui/sound_setting.h"
#include "ui/style.h"
#include "ui/utils.h"

#include <algorithm>

namespace zest {

using namespace engine;

namespace {

// Beneath the quit question, so that the quit question's buttons never hide under it.
constexpr int kContinuePopUpZ = kQuitPopUpZ - 1;

} // namespace

RefPtr<Scene> HelloWorld::createScene() { return sceneHolding(create()); }

RefPtr<HelloWorld> HelloWorld::create() {
	RefPtr<HelloWorld> menu(new HelloWorld());
	return menu->build() ? menu : nullptr;
}

bool HelloWorld::build() {
	if (!initBackground()) {
		return false;
	}
	setName("menu");
	const double W = w;
	AudioPlayer::getInstance().preloadBackgroundMusic(kMusicFile);

	titleLabel = addBigTitle("ZESTORAMA");
	Label *title = titleLabel;

	addQuitPopUp();

	// Both rows of buttons are measured from this height, so moving the title moves them too.
	const float playY = title->getPositionY() - 1.1f * title->getLineHeight();
	playButton = addTallTitledButton("Play", buttons::kPlay, float(W * 0.25), float(W * 0.3), playY, 1);
	tutorialButton = addTallTitledButton("Tutorial", buttons::kTutorial, float(W * 0.25), float(W * 0.7), playY, 1);

	// Makes a button of the second row. The width is fitted before the position is set, because
	// the position depends on the resulting height; the callers then choose the title size.
	auto lowerButton = [&](const char *p_title, const char *p_name, float p_x) {
		RefPtr<Button> button = makeLargeButton(p_title, kFontTtf, 12);
		button->setWAuto(float(W * 0.3));
		button->setPosition(p_x, playY - 1.2f * button->getH());
		button->setName(p_name);
		button->addTouchEventListener(listener());
		addChild(button, 1);
		return button.get();
	};
	highScoresButton = lowerButton("High Scores", buttons::kHighScores, float(W * 0.3));
	highScoresButton->setTitleFontSize(float(W / 18));
	creditsButton = lowerButton("Credits", buttons::kCredits, float(W * 0.7));
	creditsButton->setTitleFontSize(0.75f * creditsButton->getH());

	addLemonRain();

	RefPtr<Layer> floor = Layer::create();
	addChild(floor);
	floorLayer = floor.get();
	RefPtr<Sprite> strip = Sprite::create("StandFloor.png");
	strip->setW(w);
	// Raised by half its height, so that the strip's lower edge lies on the bottom of the screen.
	strip->setPosition(float(0.5 * W), 0.5f * strip->getH());
	strip->setBackdrop(true);
	floor->addChild(strip);

	KeyValueStore &store = KeyValueStore::getInstance();
	// Has to come before the volume button is made, so that the button finds the setting in place.
	// Raising the count to 1 keeps later visits from overriding the player's choice.
	if (store.getInteger("gameCount") == 0) {
		// The first launch: sound on.
		store.setInteger(kPlayAudioKey, 1);
		store.setInteger("gameCount", 1);
	}
	addVolumeButton();
	buildContinuePopUp();

	Utils::setSceneNumber(kMenuScene);
	AdService::getInstance().showBanner(0);
	return true;
}

void HelloWorld::buildContinuePopUp() {
	const double W = w;
	const double H = h;
	// Also sets continuePopUp, to which the question and the buttons below are added.
	Sprite *background =
			addPopUpPanel(*this, continuePopUp, "continuePopUp", kContinuePopUpZ, float(W * 0.93), {float(0.5 * W), float(0.5 * H)});

	RefPtr<Label> question = makeLabel("Would you like to continue your old game or start a new one?", kFontTtf,
			float(W / 20), float(W * 0.75));
	// In frames narrower than 5:3 two lines at 0.75 H would reach over the picture's top edge.
	question->setPosition(float(0.5 * W),
			std::min(float(0.75 * H), popUpInnerTop(*background) - 0.5f * question->getContentSize().height));
	continuePopUp->addChild(question);

	auto choice = [&](const char *p_title, const char *p_name, double p_x) {
		RefPtr<Button> button = makeLargeButton(p_title, kFontOtf, float(W * 0.0625));
		button->setPosition(float(p_x), float(0.5 * H));
		// The panel is 0.93 W wide, so a button takes about 0.28 W. Centred at 0.3 W and 0.7 W,
		// the two leave a gap of about 0.12 W between them.
		button->setWAuto(0.3f * background->getW());
		button->setName(p_name);
		button->addTouchEventListener(listener());
		continuePopUp->addChild(button);
		return button.get();
	};
	newGameButton = choice("New Game", buttons::kNewGame, W * 0.3);
	oldGameButton = choice("Old Game", buttons::kOldGame, W * 0.7);

	closeButton = addCloseButton(*continuePopUp, *background, w, buttons::kExitNewGameCheck, listener());
}

// Both ways into a game end here: a new season from Play or New Game, the saved one from Old Game.
void HelloWorld::startGame(bool p_newGame) {
	switchScene(p_newGame ? Screen::kNewGame : Screen::kSavedGame, 1.5f);
	AdService::getInstance().hideBanner(0);
	// The splash preloaded the tutorial's 3 MB text box for a first tutorial; a game has no use
	// for it, and a tutorial after it decodes it again.
	TextureCache::getInstance().remove(TutorialScene::kTextBoxPicture);
}

void HelloWorld::playGame() {
	// Only the value 1 counts as a saved game; with anything else Play asks nothing.
	if (KeyValueStore::getInstance().getInteger(kExistingGameKey) == 1) {
		popInPanel(*continuePopUp);
	} else {
		startGame(true);
	}
}

void HelloWorld::loadTutorial() {
	switchScene(Screen::kTutorial, 1.5f);
	// The tutorial's text box picture stays cached here, unlike in startGame(), because the
	// tutorial is about to use it.
	AdService::getInstance().hideBanner(0);
}

void HelloWorld::buttonReleased(const std::string &p_name) {
	// While the continue question is up, the four menu buttons do nothing.
	const bool choosing = continuePopUp->isVisible();
	answerSharedButton(p_name);
	if (p_name == buttons::kPlay && !choosing) {
		playGame();
	}
	if (p_name == buttons::kTutorial && !choosing) {
		loadTutorial();
	}
	if (p_name == buttons::kHighScores && !choosing) {
		switchScene(Screen::kHighScores, 1.0f);
	}
	if (p_name == buttons::kCredits && !choosing) {
		switchScene(Screen::kCredits, 1.0f);
	}
	// The pop-up's own buttons are not held back by the check above, since they are pressed while
	// it is up.
	if (p_name == buttons::kNewGame) {
		startGame(true);
	}
	if (p_name == buttons::kOldGame) {
		startGame(false);
	}
	if (p_name == buttons::kExitNewGameCheck) {
		// Closing only hides the panel and leaves the saved game alone, so Play can ask again.
		continuePopUp->setVisible(false);
	}
}

} // namespace zest
