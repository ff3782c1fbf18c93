#include "end_scene.h"

#include "engine/ad_service.h"
#include "engine/key_value_store.h"
#include "engine/state_writer.h"
#include "results.h"
#include "ui/scene_switch.h"
#include "ui/style.h"
#include "ui/utils.h"

namespace zest {

using namespace engine;

namespace {
const char *const kHighScoreKeys[3] = {"HIGHSCORE1", "HIGHSCORE2", "HIGHSCORE3"};
}

RefPtr<Scene> EndScene::createScene() { return sceneHolding(create()); }

RefPtr<EndScene> EndScene::create() {
	RefPtr<EndScene> end(new EndScene());
	return end->build() ? end : nullptr;
}

bool EndScene::build() {
	if (!initBackground()) {
		return false;
	}
	setName("end");
	const double W = w;
	const double H = h;
	addLemonRain();

	titleLabel = addBigTitle("GAME OVER");
	Label *title = titleLabel;

	addQuitPopUp();
	playButton = addTallTitledButton("Play", "play", float(W * 0.25), float(W * 0.3), float(H * 0.3), 0);
	homeButton = addTallTitledButton("Home", "home", float(W * 0.25), float(W * 0.7), float(H * 0.3), 0);

	finalMoney = KeyValueStore::getInstance().getInteger("moneyCents");
	textBuilder << resultText(finalMoney);
	RefPtr<Label> result = makeLabel(textBuilder.take(), kFontTtf, float(W / 20), float(W * 0.7));
	applyYellowStyle(*result);
	result->setPosition(float(0.5 * W), title->getPositionY() - title->getLineHeight());
	addChild(result);
	resultLabel = result.get();
	result->setName("resultLabel");

	textBuilder << "Ranking: " << rankText(finalMoney);
	RefPtr<Label> ranking = makeLabel(textBuilder.take(), kFontTtf, float(W / 20), float(W * 0.5));
	applyYellowStyle(*ranking);
	ranking->setPosition(float(0.5 * W), result->getPositionY() - result->getLineHeight());
	addChild(ranking);
	rankingLabel = ranking.get();
	ranking->setName("rankingLabel");

	enterHighScores();
	addVolumeButton();
	Utils::setSceneNumber(kEndScene);
	AdService::getInstance().showBanner(0);
	return true;
}

void EndScene::enterHighScores() {
	KeyValueStore &store = KeyValueStore::getInstance();
	std::array<int, 3> stored{};
	for (size_t i = 0; i < 3; ++i) {
		stored[i] = store.getInteger(kHighScoreKeys[i]);
	}
	const HighScores table = enterHighScore(stored, finalMoney);
	// Only the places from the new result down change; no flush: the store writes them anyway.
	for (int place = table.placed; place >= 1 && place <= 3; ++place) {
		store.setInteger(kHighScoreKeys[place - 1], table.scores[size_t(place - 1)]);
	}
}

void EndScene::buttonReleased(const std::string &p_name) {
	answerSharedButton(p_name);
	if (p_name == "play") {
		switchScene(Screen::kNewGame, 1.0f);
		AdService::getInstance().hideBanner(0);
	}
}

void EndScene::describe(StateWriter &p_writer) const { p_writer.state("finalMoney", finalMoney); }

} // namespace zest
