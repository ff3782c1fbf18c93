/*
 * Shows the stored best results as two columns, scores on the left and ranks on the right. build()
 * reads and cleans the three scores once, lays out the score lines, then sets each rank at the
 * height of its line, so the scores have to be placed first. Its one button of its own is named
 * like a Home button, so the shared answers take the player back to the menu.
 */
#include "score_scene.h"

#include "engine/key_value_store.h"
#include "results.h"
#include "ui/button_names.h"
#include "ui/scene_switch.h"
#include "ui/style.h"
#include "ui/utils.h"

namespace zest {

using namespace engine;

RefPtr<Scene> ScoreScene::createScene() { return sceneHolding(create()); }

RefPtr<ScoreScene> ScoreScene::create() {
	RefPtr<ScoreScene> scores(new ScoreScene());
	return scores->build() ? scores : nullptr;
}

void ScoreScene::getRank(int p_cents) { textBuilder << rankText(p_cents); }

bool ScoreScene::build() {
	if (!initBackground()) {
		return false;
	}
	setName("scores");
	const double W = w;
	const double H = h;
	addLemonRain();
	addQuitPopUp();

	RefPtr<Label> title = makeLabel("High Scores", kFontTtf, float(W * 0.0625));
	applyYellowStyle(*title);
	title->setPosition(float(0.5 * W), float(H - title->getLineHeight()));
	addChild(title);
	titleLabel = title.get();
	title->setName("titleLabel");

	backButton = addTallTitledButton("Back", buttons::kHome, float(W * 0.25), 0, title->getPositionY(), 0);
	// Placed a second time because the width is known only after fitting: half of it plus 0.05 W
	// puts the left edge at 0.05 W.
	backButton->setPosition(float(0.5 * backButton->getW() + W * 0.05), title->getPositionY());

	const KeyValueStore &store = KeyValueStore::getInstance();
	// The same keys that the end of the season writes, best first.
	const int scores[3] = {heldHighScore(store.getInteger("HIGHSCORE1")), heldHighScore(store.getInteger("HIGHSCORE2")),
			heldHighScore(store.getInteger("HIGHSCORE3"))};
	for (int n = 0; n < 3; ++n) {
		textBuilder << scoreLineText(n + 1, scores[n]);
		RefPtr<Label> line = makeLabel(textBuilder.take(), kFontTtf, float(W * 0.0625), float(W * 0.5));
		// Anchored at the left edge, so that the lines start at the same x whatever their length.
		line->setAnchorPoint({0, 0.5f});
		applyYellowStyle(*line);
		if (n == 0) {
			line->setPosition(float(W * 0.1), float(H * 0.65));
		} else {
			Label &above = *scoreLabels[size_t(n - 1)];
			line->setPosition(above.getPositionX(), above.getPositionY() - above.getLineHeight());
		}
		addChild(line);
		line->setName("scoreLabel" + std::to_string(n + 1));
		scoreLabels[size_t(n)] = line.get();
	}
	for (int n = 0; n < 3; ++n) {
		// An empty place gets dashes; rankText() would call its 0 cents an "F".
		if (scores[n] < 1) {
			textBuilder << "---";
		} else {
			getRank(scores[n]);
		}
		RefPtr<Label> rank = makeLabel(textBuilder.take(), kFontTtf, float(W * 0.0625));
		applyYellowStyle(*rank);
		rank->setPosition(float(W * 0.7), scoreLabels[size_t(n)]->getPositionY());
		addChild(rank);
		rank->setName("rankLabel" + std::to_string(n + 1));
		rankLabels[size_t(n)] = rank.get();
	}
	addVolumeButton();
	Utils::setSceneNumber(kScoreScene);
	return true;
}

void ScoreScene::buttonReleased(const std::string &p_name) {
	answerSharedButton(p_name);
}

} // namespace zest
