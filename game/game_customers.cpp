// GameScene: customers walking up, deciding and buying; the jar and the ice that arrives.
#include "crowd.h"
#include "customer.h"
#include "figure_height.h"
#include "engine/action.h"
#include "engine/audio_player.h"
#include "engine/key_value_store.h"
#include "engine/random.h"
#include "game_scene.h"
#include "rules.h"
#include "ui/bubble_setting.h"
#include "ui/sound_setting.h"

#include <algorithm>

namespace zest {

using namespace engine;

namespace {

// A thought bubble's width on screen, of the stage's.
constexpr float kBubbleWidth = 0.15f;

} // namespace

void GameScene::createCustomer() {
	customerSide = customerSide == 1 ? 2 : 1;
	RefPtr<Customer> customer = Customer::create(true, customerSide);
	if (!customer) {
		return;
	}
	customer->setName("customer");
	const double W = w;
	Sprite &outline = *hud.timeBarOutline;
	Sprite &floor = *standArea.floor;
	const double freeHeight = double(outline.getPositionY()) - outline.getH() * 0.5 - floor.getH();
	customer->setScale(float(freeHeight * 0.99 / figureHeight(isLargeScreen) * 0.7));
	const bool fromRight = customerSide == 1;
	// Meant to start out of sight, 0.05 w past the stand area's right edge (2 w) or its left one
	// (w): the 2 s walk of 0.575 w then stops the customer at 1.475 w or 1.525 w, either side of
	// the stand at 1.5 w, not in front of it.
	customer->setPosition(float(fromRight ? 2 * W + W * 0.05 : W - W * 0.05), floor.getH() * 0.77f);
	customer->dress(crowd::nextLook());
	if (thoughtBubblesShown()) {
		// The bubble keeps above the jar, so that the level always shows, and below the time bar.
		Sprite &jar = *standArea.lemonadeBarOutline;
		const float jarTop = jar.getPositionY() + 0.5f * std::max(jar.getW(), jar.getH());
		const float margin = 0.01f * h;
		customer->addBubble(kBubbleWidth * w, float(figureHeight(isLargeScreen)), jarTop + margin,
				float(outline.getPositionY() - outline.getH() * 0.5) - margin);
	}
	customerLayer->addChild(customer);
	if (today.customers++ == 0) {
		today.firstCustomerAt = dayTimer;
	}

	// Everything the customer may do later is made now, so the day allocates nothing after this.
	Customer *who = customer.get();
	const float direction = fromRight ? -1.0f : 1.0f;
	auto walkOff = [&] { return MoveBy::create(3.0, {direction * 0.675f * w, 0}); };
	customer->prepare(Sequence::create({walkOff(), RemoveSelf::create()}),
			Sequence::create({CallBack::create([this, who] { customerBuyLemonade(who); }), Delay::create(1.0),
					CallBack::create([this, who] { restartRunningAnimation(who); }), walkOff(), RemoveSelf::create()}));
	customer->runAction(Sequence::create({MoveBy::create(2.0, {direction * 0.575f * w, 0}),
			CallBack::create([this, who] { customerDetermineToBuyLemonade(who); })}));
}

void GameScene::restartRunningAnimation(Customer *p_customer) {
	p_customer->isStanding = false;
	p_customer->runCupAnimation();
}

void GameScene::customerDetermineToBuyLemonade(Customer *p_customer) {
	GameState &s = state;
	const float chance =
			purchaseChance(s.price, s.reputation, s.currentRecipeLemon, s.currentRecipeIce, s.currentRecipeSugar);
	// Drawn whatever the jar and the cups hold.
	const int draw = percentDraw(random::next());
	++today.decisions;
	const bool buys = customerBuys(chance, draw, s.lemonadeCounter, s.numCups);
	// Says why from the decision's own terms; draws nothing.
	if (thoughtBubblesShown()) {
		p_customer->think(buyReason(buys, s.price, s.currentRecipeLemon, s.currentRecipeIce, s.currentRecipeSugar,
				s.lemonadeCounter, s.numCups));
	}
	if (!buys) {
		p_customer->walkPast();
		return;
	}
	++today.buyers;
	p_customer->stopAnimation();
	p_customer->buyAndLeave();
	// The reputation roll happens now, before the sale itself.
	const float rollChance = reputationRollChance(chance, s.currentRecipeLemon, s.currentRecipeSugar);
	if (reputationRises(rollChance, percentDraw(random::next()), s.reputation)) {
		s.reputation += 1.0f;
		++today.reputationRises;
		updateLabel();
	}
}

void GameScene::customerBuyLemonade(Customer *p_customer) {
	// Other customers may have emptied the jar or taken the last cup since this one decided.
	if (sellCup(state)) {
		++today.sales;
		today.moneyTaken = saturatingAdd(today.moneyTaken, state.price);
		standArea.lemonadeBar->setPercent(state.lemonadeCounter * 10);
		if (KeyValueStore::getInstance().getInteger(kPlayAudioKey) == 1) {
			AudioPlayer &audio = AudioPlayer::getInstance();
			audio.setEffectsVolume(0.25f);
			audio.playEffect("ChaChing.mp3", false, 1.0f, 0.0f, 1.0f);
		}
		buttonColors();
		updateLabel();
		p_customer->isStanding = true;
	}
	if (state.lemonadeCounter <= 0) {
		refillLemonadeJar();
	}
}

void GameScene::refillLemonadeJar() {
	if (refillJar(state)) {
		++today.jarsMade;
		standArea.lemonadeBar->setPercent(state.lemonadeCounter * 10);
		updateLabel();
	}
}

void GameScene::addIce() {
	state.numIce = saturatingAdd(state.numIce, 10);
	updateLabel();
	if (state.lemonadeCounter <= 0) {
		refillLemonadeJar();
	}
}

} // namespace zest
