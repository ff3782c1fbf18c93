// GameScene: the day clock and the frame update, the day end with its weather and advertising,
// and the season end.
#include "engine/action.h"
#include "engine/ad_service.h"
#include "engine/key_value_store.h"
#include "engine/random.h"
#include "engine/scene_director.h"
#include "game_scene.h"
#include "rules.h"
#include "saved_game.h"
#include "season_history.h"
#include "ui/scene_switch.h"

namespace zest {

using namespace engine;

namespace {

constexpr float kDaySeconds = 60;
constexpr float kTradingStarts = 15;
constexpr float kSadSeconds = 0.5f;

} // namespace

int GameScene::pickTemp() { return temperatureDraw(random::next()); }

void GameScene::changeTimeBetweenCustomers() {
	timeBetweenCustomers = secondsBetweenCustomers(state.daysOfAd1, state.daysOfAd2, state.daysOfAd3);
}

void GameScene::update(float p_dt) {
	if (isDayOver || isPaused) {
		return;
	}
	if (iceMountainSad) {
		iceMountainSadTime += p_dt;
		if (iceMountainSadTime >= kSadSeconds) {
			iceMountainSadTime = 0;
			iceMountainSad = false;
			iceArea.iceMountain->loadTextureNormal("IceMountainHappy.png");
			iceArea.iceMountain->setPressedActionEnabled(false);
		}
	}
	// A tree without lemons reacts to a press: it can be watered.
	for (int k = 1; k <= 3; ++k) {
		lemonTrees[size_t(k - 1)]->setPressedActionEnabled(numberOfVisibleTreeChildren(k) == 0);
	}
	if (dayTimer < kDaySeconds) {
		dayTimer += p_dt;
	}
	if (dayTimer < kDaySeconds && dayTimer >= kTradingStarts) {
		customerTimer += p_dt;
	}
	if (customerTimer >= timeBetweenCustomers) {
		createCustomer();
		customerTimer = 0;
	}
	hud.timeBar->setPercent(float(100 - double(dayTimer) / 60 * 100));
	if (dayTimer >= kDaySeconds && customerLayer->getChildrenCount() == 0) {
		if (state.day <= kSeasonDays - 1) {
			dayEnded();
		} else {
			endSeason();
		}
	}
}

void GameScene::dayEnded() {
	AdService &ads = AdService::getInstance();
	ads.showBanner(0);
	ads.showFullScreenAd();
	customerTimer = 0;
	isDayOver = true;

	dayOverPopUp->setVisible(true);
	for (Node *node : {static_cast<Node *>(dayOverBackground), static_cast<Node *>(dayOverLabel),
				 static_cast<Node *>(daysLeftLabel), static_cast<Node *>(continueButton),
				 static_cast<Node *>(dayReportCustomers), static_cast<Node *>(dayReportMoney)}) {
		node->setOpacity(0);
		node->runAction(FadeTo::create(0.75, 255));
	}
	countDownAdvertising(state);
	hidePopUps();
	buttonColors();

	writeDayOverTexts();
	writeDayReport();
	state.temperature = pickTemp();
	hud.temperatureLabel->setString(temperatureText(state.temperature));

	changeTimeBetweenCustomers();
	dayTimer = 0;
	recordClosingDay(state.day, state.moneyCents, state.reputation);
	state.day = saturatingAdd(state.day, 1);
	landFlyingIce();
	updateLabel();
	saveEverything();
}

void GameScene::landFlyingIce() {
	// A pile still on its way was mined this day, and its tap is already spent: the day's save
	// must hold its ice too, or the ice is lost if the game stops before the next day ends.
	std::vector<RefPtr<Node>> piles;
	for (const RefPtr<Node> &child : getChildren()) {
		if (child->getName() == kIcePileName) {
			piles.push_back(child);
		}
	}
	for (const RefPtr<Node> &pile : piles) {
		pile->stopAllActions();
		pile->removeFromParent();
		addIce();
	}
}

void GameScene::writeDayOverTexts() {
	textBuilder << "Day " << state.day << " Over";
	dayOverLabel->setString(textBuilder.take());
	textBuilder << (kSeasonDays - (long long)state.day) << " Days Left";
	daysLeftLabel->setString(textBuilder.take());
}

void GameScene::endSeason() {
	KeyValueStore &store = KeyValueStore::getInstance();
	store.setInteger(kExistingGameKey, 0);
	// The result, as an integer now: the end of the season reads it from here.
	store.setInteger(savedKey("moneyCents"), state.moneyCents);
	recordClosingDay(state.day, state.moneyCents, state.reputation);
	store.flush();
	hidePopUps();
	switchScene(Screen::kEndOfSeason, 3.0f);
	isDayOver = true;
}

} // namespace zest
