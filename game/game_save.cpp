// GameScene: loading a season from the store and saving it at the end of a day.
#include "engine/key_value_store.h"
#include "game_scene.h"
#include "rules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zest {

using namespace engine;

namespace {

// The float reputation saved as an integer, truncated toward zero (held to int's range).
int reputationToStore(float p_reputation) {
	return std::isnan(p_reputation) ? 0 : int(std::clamp(double(p_reputation), double(INT_MIN), double(INT_MAX)));
}

// A stored number as play could have left it: play stores whole numbers within their limits, so a
// number is truncated toward zero and held to [p_low, p_high], and one that is no number at all
// (NaN, an infinity) reads as the new game's value. A store that play wrote loads as it was.
int held(double p_stored, int p_newGame, int p_low, int p_high) {
	if (!std::isfinite(p_stored)) {
		return p_newGame;
	}
	return int(std::trunc(std::clamp(p_stored, double(p_low), double(p_high))));
}

int held(double p_stored, int p_newGame, Limits p_limits) { return held(p_stored, p_newGame, p_limits.low, p_limits.high); }

// Stock, days of advertising and the like: play never takes them below 0.
int heldCount(double p_stored) { return held(p_stored, 0, 0, INT_MAX); }

} // namespace

void GameScene::loadVariables(bool p_newGame) {
	if (p_newGame) {
		state = newGameState(pickTemp());
		savedLemons.clear();
		return;
	}
	// Every number is read as the double the store holds, whatever type it was written with, so
	// that a hostile one (NaN, -1e30, 2147483647 days) is seen as it is and held to what play makes.
	const KeyValueStore &store = KeyValueStore::getInstance();
	auto number = [&](const char *p_key) { return store.getDouble(p_key); };
	const GameState fresh = newGameState(0);
	GameState &s = state;
	s.moneyCents = held(number("moneyCents"), fresh.moneyCents, 0, INT_MAX);
	s.numLemons = heldCount(number("numLemons"));
	s.numIce = heldCount(number("numIce"));
	s.numSugar = heldCount(number("numSugar"));
	s.numCups = heldCount(number("numCups"));
	const double temperature = number("temperature");
	s.temperature = std::isfinite(temperature) ? held(temperature, 0, kTemperatureLimits) : pickTemp();
	s.recipeLemon = held(number("recipeLemon"), fresh.recipeLemon, kRecipeLemonLimits);
	s.recipeSugar = held(number("recipeSugar"), fresh.recipeSugar, kRecipeSugarLimits);
	s.recipeIce = held(number("recipeIce"), fresh.recipeIce, kRecipeIceLimits);
	// The jar's recipe is 0 until the first jar is made, then a copy of the recipe.
	s.currentRecipeLemon = held(number("currentRecipeLemon"), 0, 0, kRecipeLemonLimits.high);
	s.currentRecipeIce = held(number("currentRecipeIce"), 0, 0, kRecipeIceLimits.high);
	s.currentRecipeSugar = held(number("currentRecipeSugar"), 0, 0, kRecipeSugarLimits.high);
	const int price = held(number("price"), fresh.price, kPriceLimits);
	s.price = price - (price - kPriceLimits.low) % kPriceStep;
	s.day = held(number("day"), fresh.day, 1, kSeasonDays);
	s.isTree1Purchased = store.getBool("isTree1Purchased");
	s.isTree2Purchased = store.getBool("isTree2Purchased");
	s.isTree3Purchased = store.getBool("isTree3Purchased");
	savedLemons = getLemons();
	s.numberOfIceHitsLeft = heldCount(number("numberOfIceHitsLeft"));
	s.daysOfAd1 = heldCount(number("daysOfAd1"));
	s.daysOfAd2 = heldCount(number("daysOfAd2"));
	s.daysOfAd3 = heldCount(number("daysOfAd3"));
	s.reputation = float(held(number("reputation"), 0, 0, int(kMaxReputation)));
	s.lemonadeCounter = float(held(number("lemonadeCounter"), 0, 0, kJarServings));
}

std::vector<bool> GameScene::getLemons() {
	const KeyValueStore &store = KeyValueStore::getInstance();
	std::vector<bool> lemons;
	for (const char *key : GameScene::kLemonNames) {
		lemons.push_back(store.getBool(key));
	}
	return lemons;
}

void GameScene::saveLemons() {
	KeyValueStore &store = KeyValueStore::getInstance();
	for (size_t i = 0; i < lemonButtons.size(); ++i) {
		store.setBool(GameScene::kLemonNames[i], lemonButtons[i]->isVisible());
	}
}

void GameScene::saveEverything() {
	KeyValueStore &store = KeyValueStore::getInstance();
	const GameState &s = state;
	store.setDouble("moneyCents", double(s.moneyCents));
	store.setInteger("numLemons", s.numLemons);
	store.setInteger("numIce", s.numIce);
	store.setInteger("numSugar", s.numSugar);
	store.setInteger("numCups", s.numCups);
	store.setInteger("temperature", s.temperature);
	store.setInteger("recipeLemon", s.recipeLemon);
	store.setInteger("recipeSugar", s.recipeSugar);
	store.setInteger("recipeIce", s.recipeIce);
	store.setInteger("price", s.price);
	store.setInteger("currentRecipeLemon", s.currentRecipeLemon);
	store.setInteger("currentRecipeIce", s.currentRecipeIce);
	store.setInteger("currentRecipeSugar", s.currentRecipeSugar);
	store.setInteger("day", s.day);
	store.setBool("isTree1Purchased", s.isTree1Purchased);
	store.setBool("isTree2Purchased", s.isTree2Purchased);
	store.setBool("isTree3Purchased", s.isTree3Purchased);
	store.flush();
	saveLemons();
	store.setInteger("numberOfIceHitsLeft", s.numberOfIceHitsLeft);
	store.setInteger("daysOfAd1", s.daysOfAd1);
	store.setInteger("daysOfAd2", s.daysOfAd2);
	store.setInteger("daysOfAd3", s.daysOfAd3);
	store.setInteger("reputation", reputationToStore(s.reputation));
	store.setInteger("ExistingGame", 1);
	store.setFloat("lemonadeCounter", s.lemonadeCounter);
	store.flush();
}

} // namespace zest
