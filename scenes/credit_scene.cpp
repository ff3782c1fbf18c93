/*
 * Builds the credits screen and hands it over wrapped in a scene. createScene calls create, which
 * makes the object and runs build to lay out the title, the back button and two text blocks from
 * the top down. Each block is placed from the measured height and position of the one above, so
 * the order of the steps in build matters.
 */
#include "credit_scene.h"

#include "ui/button_names.h"
#include "ui/scene_switch.h"
#include "ui/style.h"
#include "ui/utils.h"

namespace zest {

using namespace engine;

const char *const kCreditsText = "Programming by the Zestorama developers\nArtwork by the Zestorama developers";
const char *const kMusicCreditText = "\"Life of Riley\" by the Zestorama developers\n"
									 "Licensed under Creative Commons: By Attribution 3.0\n"
									 "https://creativecommons.org/licenses/by/3.0/";

RefPtr<Scene> CreditScene::createScene() { return sceneHolding(create()); }

RefPtr<CreditScene> CreditScene::create() {
	RefPtr<CreditScene> credits(new CreditScene());
	// Building can fail, which a constructor could not report by its result, so it is a separate
	// step and a failure comes back as null.
	return credits->build() ? credits : nullptr;
}

bool CreditScene::build() {
	if (!initBackground()) {
		return false;
	}
	setName("credits");
	const double W = w;
	const double H = h;
	addLemonRain();
	addQuitPopUp();
	addVolumeButton();

	RefPtr<Label> title = makeLabel("Credits", kFontTtf, float(W * 0.0625));
	applyYellowStyle(*title);
	title->setPosition(float(0.5 * W), float(H - 0.8 * title->getLineHeight()));
	addChild(title);
	// The member is a plain pointer that outlives the local RefPtr, so it is good only while the
	// label stays a child.
	titleLabel = title.get();
	title->setName("titleLabel");

	backButton = addTallTitledButton("Back", buttons::kHome, float(W * 0.25), 0, title->getPositionY(), 0);
	// Placed after creation because its width is needed: 200 wide on a screen of 800 puts the
	// centre at 140 and the left edge at 40.
	backButton->setPosition(float(0.5 * backButton->getW() + W * 0.05), title->getPositionY());

	// Each block starts 0.03 H below the one above, whatever its wrapped height.
	RefPtr<Label> credits = makeLabel(kCreditsText, kFontTtf, float(W / 20), float(W * 0.9));
	applyYellowStyle(*credits);
	// Positions are centres, so half of both heights is taken off along with the gap. Heights of
	// 60 and 100 with H at 1000 put this centre 30 + 50 + 30 = 110 below the title's.
	credits->setPosition(float(0.5 * W), float(title->getPositionY() - 0.5 * credits->getContentSize().height -
													 0.5 * title->getContentSize().height - H * 0.03));
	addChild(credits);
	creditsLabel = credits.get();
	credits->setName("creditsLabel");

	RefPtr<Label> music = makeLabel(kMusicCreditText, kFontTtf, float(W * 0.03125), float(W * 0.95));
	music->setColor(kBlack);
	music->setPosition(float(0.5 * W), float(credits->getPositionY() - 0.5 * music->getContentSize().height -
													 0.5 * credits->getContentSize().height - H * 0.03));
	addChild(music);
	musicLabel = music.get();
	music->setName("musicLabel");

	Utils::setSceneNumber(kCreditScene);
	return true;
}

void CreditScene::buttonReleased(const std::string &p_name) {
	// This screen adds no answers of its own; each released button goes to the shared handler.
	answerSharedButton(p_name);
}

} // namespace zest
