// GameState: everything a season keeps between days, as plain numbers named after the keys they
// are saved under. Money and prices are in cents; reputation holds whole numbers 0-1000;
// lemonadeCounter counts the servings left in the jar on the stand (0-10); the three
// currentRecipe members are the recipe that jar was made with, which is what customers judge.
// The 15 lemons on the trees are not here: they are the visibility of the lemon buttons.
#pragma once

namespace zest {

struct GameState {
	int moneyCents = 0;
	int numLemons = 0;
	int numIce = 0;
	int numSugar = 0;
	int numCups = 0;
	int temperature = 0; // degrees Fahrenheit, 45-104
	int recipeLemon = 0;
	int recipeSugar = 0;
	int recipeIce = 0;
	int currentRecipeLemon = 0;
	int currentRecipeIce = 0;
	int currentRecipeSugar = 0;
	int price = 0;
	int day = 0; // 1-30
	bool isTree1Purchased = false;
	bool isTree2Purchased = false;
	bool isTree3Purchased = false;
	int numberOfIceHitsLeft = 0;
	int daysOfAd1 = 0; // flyers
	int daysOfAd2 = 0; // internet
	int daysOfAd3 = 0; // TV
	float reputation = 0;
	float lemonadeCounter = 0;

	bool operator==(const GameState &) const = default;
};

inline constexpr int kSeasonDays = 30;
inline constexpr int kNewGameMoney = 4000;

// The values a season starts with; the temperature is the day's draw.
GameState newGameState(int p_temperature);

} // namespace zest
