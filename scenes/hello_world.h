// HelloWorld: the main menu. Its title over the falling lemons and a strip of floor, four large
// buttons (play, tutorial, high scores, credits), the sound toggle, and two pop-ups: the quit
// question and, when a saved game exists, the choice between continuing it and starting anew.
// The very first launch switches the sound on. Made by createScene; owned by its scene.
#pragma once

#include "engine/scene.h"
#include "front_end_screen.h"

namespace zest {

class HelloWorld : public FrontEndScreen {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<HelloWorld> create();
	const char *typeName() const override { return "HelloWorld"; }

	// Play: offers the choice when a saved game exists, otherwise starts a new season.
	void playGame();
	void loadTutorial();

	engine::Label *titleLabel = nullptr;
	engine::Button *playButton = nullptr;
	engine::Button *tutorialButton = nullptr;
	engine::Button *highScoresButton = nullptr;
	engine::Button *creditsButton = nullptr;
	engine::Layer *floorLayer = nullptr;
	engine::Layer *continuePopUp = nullptr;
	engine::Button *newGameButton = nullptr;
	engine::Button *oldGameButton = nullptr;
	engine::Button *closeButton = nullptr;

private:
	HelloWorld() = default;
	bool build();
	void buildContinuePopUp();
	void buttonReleased(const std::string &p_name) override;
	void startGame(bool p_newGame);
};

} // namespace zest
