// FrontEndScreen: what the main menu, the end of season, the high scores and the credits share:
// the sky background with falling lemons, the quit question that the Back key opens (and never
// closes), the sound toggle near the top-right corner, and the buttons every one of them knows
// ("no", "yes", "home", "volume"). Each screen derives from it, builds its own widgets, and
// answers its released buttons in its own order.
#pragma once

#include "engine/button.h"
#include "engine/layer.h"
#include "ui/text_builder.h"

#include <string>

namespace zest {

class FrontEndScreen : public engine::GradientLayer {
protected:
	// Captures the visible size.
	FrontEndScreen();

	// Build pieces, in whatever order the screen's build needs them.
	bool initBackground();
	void addLemonRain();
	// The quit question (hidden) and the Back key that opens it.
	void addQuitPopUp();
	void addVolumeButton();
	// The big title of the menu and the end of the season, near the top at z-order 1.
	engine::Label *addBigTitle(const char *p_text);
	// A large-style button p_fitWidth wide at (p_x, p_y) whose title is as tall as the button.
	engine::Button *addTallTitledButton(const char *p_title, const char *p_name, float p_fitWidth, float p_x, float p_y,
			int p_z);

	// Called with the name of every button released inside itself.
	virtual void buttonReleased(const std::string &p_name) = 0;
	engine::Button::Listener listener();

	// The answers every front-end screen gives: "no" hides the quit question, "yes" ends the
	// application, "home" fades to the main menu in 1 s, "volume" toggles the sound.
	void answerSharedButton(const std::string &p_name);
	void hideQuitPopUp();
	void endApplication();
	void toggleVolume();

	float w = 0;
	float h = 0;
	engine::Layer *quitPopUp = nullptr;
	engine::Button *volumeButton = nullptr;
	TextBuilder textBuilder;

private:
	void backKey(int p_keyCode);
};

} // namespace zest
