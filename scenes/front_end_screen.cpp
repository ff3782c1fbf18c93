/*
 * Holds the parts from which the front-end screens are put together and the answers they share.
 * Buttons given listener() report their release by name to the screen's own buttonReleased(),
 * which can pass the name on to answerSharedButton(). addQuitPopUp() and addVolumeButton() fill
 * the pointers those answers use, so a screen has to call both before input reaches it.
 */
#include "front_end_screen.h"

#include "engine/input.h"
#include "engine/scene_director.h"
#include "ui/button_names.h"
#include "ui/lemon_rain.h"
#include "ui/pop_in.h"
#include "ui/quit_pop_up.h"
#include "ui/scene_switch.h"
#include "ui/sound_setting.h"
#include "ui/style.h"

namespace zest {

using namespace engine;

FrontEndScreen::FrontEndScreen() {
	const Size visible = SceneDirector::getInstance().getVisibleSize();
	w = visible.width;
	h = visible.height;
}

bool FrontEndScreen::initBackground() { return initWithGradient(kSkyTop, kSkyBottom, kSkyDirection); }

// The qualifier is needed: inside the class the plain name finds this method, not the free
// function.
void FrontEndScreen::addLemonRain() { zest::addLemonRain(*this, w, h); }

Button::Listener FrontEndScreen::listener() {
	// Captures the screen by plain pointer, so the listener must not be called after the screen is
	// gone.
	return [this](Button *p_button, TouchPhase p_phase) {
		if (p_phase == TouchPhase::Ended) {
			buttonReleased(p_button->getName());
		}
	};
}

void FrontEndScreen::addQuitPopUp() {
	quitPopUp = zest::addQuitPopUp(*this, w, h, listener());
	addKeyListener([this](int p_keyCode) { backKey(p_keyCode); });
}

void FrontEndScreen::backKey(int p_keyCode) {
	// Here the Back key only asks; it never closes the question.
	if (p_keyCode == keys::back && !quitPopUp->isVisible()) {
		popInPanel(*quitPopUp);
	}
}

void FrontEndScreen::addVolumeButton() { volumeButton = addFrontEndVolumeButton(*this, w, h, listener()).get(); }

Label *FrontEndScreen::addBigTitle(const char *p_text) {
	RefPtr<Label> title = makeLabel(p_text, kFontOtf, float(w / 12.0));
	applyYellowStyle(*title);
	// Seven eighths of the way up: 280 on a screen 320 high.
	title->setPosition(float(0.5 * w), float(h * 10.5 / 12));
	title->setName("titleLabel");
	addChild(title, 1);
	return title.get();
}

Button *FrontEndScreen::addTallTitledButton(const char *p_title, const char *p_name, float p_fitWidth, float p_x,
		float p_y, int p_z) {
	RefPtr<Button> button = makeLargeButton(p_title, kFontOtf, 12);
	button->setPosition(p_x, p_y);
	button->setWAuto(p_fitWidth);
	// The title takes its size from the button's height, so this has to follow the fitting of the
	// width.
	button->setTitleFontSize(button->getH());
	button->setName(p_name);
	button->addTouchEventListener(listener());
	addChild(button, p_z);
	return button.get();
}

void FrontEndScreen::hideQuitPopUp() { quitPopUp->setVisible(false); }

void FrontEndScreen::endApplication() { SceneDirector::getInstance().end(); }

void FrontEndScreen::answerSharedButton(const std::string &p_name) {
	if (p_name == buttons::kNo) {
		hideQuitPopUp();
	}
	if (p_name == buttons::kYes) {
		endApplication();
	}
	if (p_name == buttons::kHome) {
		switchScene(Screen::kMenu, 1.0f);
	}
	if (p_name == buttons::kVolume) {
		toggleVolume();
	}
}

void FrontEndScreen::toggleVolume() { toggleSound(*volumeButton); }

} // namespace zest
