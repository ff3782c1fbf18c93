// CreditScene: who made the game, and the attribution the background music's licence asks for,
// with a way back to the main menu. Made by createScene; owned by its scene.
#pragma once

#include "engine/scene.h"
#include "front_end_screen.h"

namespace zest {

// The two credit texts: programming and artwork, then the music's title, licence and licence address.
extern const char *const kCreditsText;
extern const char *const kMusicCreditText;

class CreditScene : public FrontEndScreen {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<CreditScene> create();
	const char *typeName() const override { return "CreditScene"; }

	engine::Label *titleLabel = nullptr;
	engine::Button *backButton = nullptr;
	engine::Label *creditsLabel = nullptr;
	engine::Label *musicLabel = nullptr;

private:
	CreditScene() = default;
	bool build();
	void buttonReleased(const std::string &p_name) override;
};

} // namespace zest
