// GameScene: loading a season from the store and saving it at the end of a day.
#include "engine/key_value_store.h"
#include "game_scene.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zest {

using namespace engine;

namespace {

// The money is saved as a double. A stored value beyond int's range (or NaN) would be undefined
// to convert, so it is held to the range, and NaN reads 0.
int moneyFromStored(double p_stored) {
	return std::isnan(p_stored) ? 0 : int(std::clamp(p_stored, double(INT_MIN), double(INT_MAX)));
}

// The float reputation saved as an integer, truncated toward zero (held to int's range).
int reputationToStore(float p_reputation) { return moneyFromStored(double(p_reputation)); }

} // namespace

void GameScene::loadVariables(bool p_newGame) {
	if (p_newGame) {
		state = newGameState(pickTemp());
		savedLemons.clear();
		return;
	}
	const KeyValueStore &store = KeyValueStore::getInstance();
	GameState &s = state;
	s.moneyCents = moneyFromStored(store.getDouble("moneyCents"));
	s.numLemons = store.getInteger("numLemons");
	s.numIce = store.getInteger("numIce");
	s.numSugar = store.getInteger("numSugar");
	s.numCups = store.getInteger("numCups");
	s.temperature = store.getInteger("temperature");
	s.recipeLemon = store.getInteger("recipeLemon");
	s.recipeSugar = store.getInteger("recipeSugar");
	s.recipeIce = store.getInteger("recipeIce");
	s.currentRecipeLemon = store.getInteger("currentRecipeLemon");
	s.currentRecipeIce = store.getInteger("currentRecipeIce");
	s.currentRecipeSugar = store.getInteger("currentRecipeSugar");
	s.price = store.getInteger("price");
	s.day = store.getInteger("day");
	s.isTree1Purchased = store.getBool("isTree1Purchased");
	s.isTree2Purchased = store.getBool("isTree2Purchased");
	s.isTree3Purchased = store.getBool("isTree3Purchased");
	savedLemons = getLemons();
	s.numberOfIceHitsLeft = store.getInteger("numberOfIceHitsLeft");
	s.daysOfAd1 = store.getInteger("daysOfAd1");
	s.daysOfAd2 = store.getInteger("daysOfAd2");
	s.daysOfAd3 = store.getInteger("daysOfAd3");
	s.reputation = float(store.getInteger("reputation"));
	s.lemonadeCounter = store.getFloat("lemonadeCounter");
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
