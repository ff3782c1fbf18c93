/*
 * Builds the screen that closes a season and records its outcome. build() reads the season's money
 * into finalMoney, and the result text, the rank and the high score table are all worked out from
 * that one copy, so it has to be read before them. The labels hang one under another from the
 * title, and the chart comes last because it fills the gap left between the ranking and the
 * buttons. Released buttons arrive in buttonReleased() through the listener that the base class
 * puts on them.
 */
#include "end_scene.h"

#include "engine/ad_service.h"
#include "engine/key_value_store.h"
#include "engine/state_writer.h"
#include "game/money_format.h"
#include "game/saved_game.h"
#include "game/season_history.h"
#include "results.h"
#include "ui/button_names.h"
#include "ui/scene_switch.h"
#include "ui/style.h"
#include "ui/utils.h"

#include <algorithm>
#include <cmath>

namespace zest {

using namespace engine;

namespace {
const char *const kHighScoreKeys[3] = {"HIGHSCORE1", "HIGHSCORE2", "HIGHSCORE3"};
}

RefPtr<Scene> EndScene::createScene() { return sceneHolding(create()); }

RefPtr<EndScene> EndScene::create() {
	RefPtr<EndScene> end(new EndScene());
	// When build() fails the only reference is dropped here, so the half-made screen is destroyed
	// and the caller gets null.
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
	playButton = addTallTitledButton("Play", buttons::kPlay, float(W * 0.25), float(W * 0.3), float(H * 0.3), 0);
	homeButton = addTallTitledButton("Home", buttons::kHome, float(W * 0.25), float(W * 0.7), float(H * 0.3), 0);

	finalMoney = KeyValueStore::getInstance().getInteger(savedKey("moneyCents"));
	// One builder serves every text on the screen, so each text is taken before the next one is
	// begun.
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
	// Hangs from the result label, which therefore has to be placed first.
	ranking->setPosition(float(0.5 * W), result->getPositionY() - result->getLineHeight());
	addChild(ranking);
	rankingLabel = ranking.get();
	ranking->setName("rankingLabel");

	enterHighScores();
	addVolumeButton();
	Utils::setSceneNumber(kEndScene);
	AdService::getInstance().showBanner(0);
	addSeasonChart();
	return true;
}

void EndScene::addSeasonChart() {
	// In the free band between the ranking and the buttons, made last so that every other node
	// keeps its place among the children.
	const float margin = 0.02f * h;
	// The positions are taken as centres, so half a height leads to the facing edges of the
	// ranking and of the Play button, and the margin keeps the chart off both.
	const float top = rankingLabel->getPositionY() - 0.5f * rankingLabel->getContentSize().height - margin;
	const float bottom = playButton->getPositionY() + 0.5f * playButton->getH() + margin;
	RefPtr<Layer> chart = Layer::create();
	chart->setName("seasonChart");
	seasonChart = chart.get();
	addChild(chart);

	const SeasonHistory history = readSeasonHistory();
	// Starting from 0 and counting days without a record as 0 keeps the scale from going negative,
	// even when every day ended in debt.
	int highest = 0;
	for (const std::optional<int> &money : history.money) {
		highest = std::max(highest, money.value_or(0));
	}
	// Set before the early return below, so the best day is reported even when there is no room
	// for bars.
	chartTopCents = highest;
	const float width = 0.6f * w;
	const float left = 0.5f * (w - width);
	const float pitch = width / float(kSeasonDays);
	// A whole number of units and at least 1: a height of 320 gives 0.96, rounded to 1, and 1080
	// gives 3.24, rounded to 3.
	const float outline = std::max(1.0f, std::round(0.003f * h));
	// The parent keeps the new box alive after the local reference ends, which is why a plain
	// pointer can be returned.
	auto box = [](Node &p_parent, Color4B p_colour, float p_x, float p_y, float p_width, float p_height) {
		RefPtr<ColorLayer> made = ColorLayer::create(p_colour);
		made->setBackdrop(false);
		made->setPosition(p_x, p_y);
		made->setContentSize({p_width, p_height});
		p_parent.addChild(made);
		return made.get();
	};
	// A card of deeper sky keeps the falling lemons from the bars and lets the yellow stand out.
	ColorLayer *card = box(*chart, {28, 94, 154, 120}, left - pitch, bottom - pitch * 0.5f, width + 2 * pitch,
			std::max(0.0f, top - bottom + pitch * 0.5f));
	card->setName("chartCard");

	textBuilder << "Money by day, best " << formatMoney(highest);
	RefPtr<Label> caption = makeLabel(textBuilder.take(), kFontTtf, w / 30);
	applyYellowStyle(*caption, 3);
	caption->setPosition(0.5f * w, top - 0.5f * caption->getLineHeight());
	caption->setName("chartCaption");
	chart->addChild(caption);
	const float barsTop = top - caption->getLineHeight();
	// With so little height left, or a negative one, only the card and the caption stay, and
	// chartDays remains 0.
	if (barsTop - bottom < 4 * outline) {
		return;
	}
	const Color4B orange = kTitleOutline;
	const Color4B yellow = kTitleYellow;
	box(*chart, orange, left, bottom - outline, width, outline)->setName("chartBaseline");
	for (int day = 1; day <= kSeasonDays; ++day) {
		const std::optional<int> money = history.money[size_t(day - 1)];
		// A day without a record leaves its slot empty; later bars don't move up, since their
		// place comes from the day number.
		if (!money) {
			continue;
		}
		// The bar stands as tall as the day's money; its orange edge is drawn within it.
		const float height = highest > 0 ? (barsTop - bottom) * float(double(*money) / highest) : 0;
		const float barWidth = 0.7f * pitch;
		// Each bar is 0.7 of a slot wide and centred in it: day 1 runs from 0.15 to 0.85 of the
		// first slot. If the best day made 2000 cents, a day of 1000 fills half the height. A zero
		// or negative day still shows as a sliver one outline high.
		ColorLayer *bar = box(*chart, orange, left + pitch * (float(day) - 0.85f), bottom, barWidth, std::max(height, outline));
		bar->setName("chartDay");
		if (height > 2 * outline && barWidth > 2 * outline) {
			// A child of the bar, so its offsets count from the bar's own corner. Bars too small
			// for an edge on both sides stay plain orange.
			box(*bar, yellow, outline, outline, barWidth - 2 * outline, height - 2 * outline);
		}
		++chartDays;
	}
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
		// Places count from 1 and the arrays from 0. A result placed second rewrites HIGHSCORE2
		// and HIGHSCORE3; placed 0 skips the loop and writes nothing.
		store.setInteger(kHighScoreKeys[place - 1], table.scores[size_t(place - 1)]);
	}
}

// Home is answered by the shared part and leaves the banner up, as the main menu shows the same
// one; only Play hides it.
void EndScene::buttonReleased(const std::string &p_name) {
	answerSharedButton(p_name);
	if (p_name == buttons::kPlay) {
		switchScene(Screen::kNewGame, 1.0f);
		AdService::getInstance().hideBanner(0);
	}
}

void EndScene::describe(StateWriter &p_writer) const {
	p_writer.state("finalMoney", finalMoney);
	p_writer.state("chartDays", chartDays);
	p_writer.state("chartTopCents", chartTopCents);
}

} // namespace zest
