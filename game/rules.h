// The season's rules as plain functions over plain numbers: the buying decision, the reputation
// roll, the customer flow, the weather, the jar, the recipe and price limits and the purchases.
// They touch no node, so tables of cases test them; the game screen applies them and shows the
// result.
#pragma once

#include "game_state.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zest {

// Additions that stop at the ends of int instead of overflowing: a continued game may start from
// any stored value.
int saturatingAdd(int p_a, int p_b);
int saturatingSubtract(int p_a, int p_b);

// The bounds play keeps a number within, both included.
struct Limits {
	int low;
	int high;
};

// A random number 0-100 from one random 32-bit value (a tie with the chance buys).
int percentDraw(uint32_t p_random);
// 45-104 degrees from one random 32-bit value.
inline constexpr Limits kTemperatureLimits{45, 104};
int temperatureDraw(uint32_t p_random);

// How willing a customer is, in per cent, to pay p_price cents for lemonade of the jar's recipe at
// the stand's reputation: 34.9, less the price term, plus 0.1 a reputation point, plus the
// recipe's three terms below.
float purchaseChance(int p_price, float p_reputation, int p_jarLemon, int p_jarIce, int p_jarSugar);
// The terms of the jar's recipe, in per cent: -5 for 4 ice or less and +2 for 5 to 15; lemons of 4
// or less take 7 - lemons (the drink is too sweet), sugar of 5 or less 9 - sugar (too sour).
float iceTerm(int p_jarIce);
float lemonTerm(int p_jarLemon);
float sugarTerm(int p_jarSugar);
// What the price takes from the chance, in per cent: 0.064 a cent.
double priceTerm(int p_price);
// Whether the customer buys with draw p_draw: only while the jar holds lemonade and a cup is left.
bool customerBuys(float p_chance, int p_draw, float p_lemonadeCounter, int p_numCups);
// The chance, in per cent, that a buyer adds a reputation point: the purchase chance raised by
// 25 for each of lemons and sugar near the favourite 7 and 9 (and 1000 for exactly 7 and 9).
float reputationRollChance(float p_purchaseChance, int p_jarLemon, int p_jarSugar);
bool reputationRises(float p_rollChance, int p_draw, float p_reputation);

// Why a customer bought or walked on, as the thought bubble over their head says it: a buyer is
// happy; a customer who could not buy at all found the jar or the cups empty; any other walks on
// for the term that took most from the chance (the recipe's before the price on a tie). None when
// no term took anything: the draw alone said no.
enum class BuyReason { None, Happy, TooPricey, TooSour, TooSweet, NeedsIce, NoLemonade, NoCups };
BuyReason buyReason(bool p_bought, int p_price, int p_jarLemon, int p_jarIce, int p_jarSugar, float p_lemonadeCounter,
		int p_numCups);

// Customers a day brings with the advertising running, and the seconds between two of them.
int customerCount(int p_daysOfAd1, int p_daysOfAd2, int p_daysOfAd3);
float secondsBetweenCustomers(int p_daysOfAd1, int p_daysOfAd2, int p_daysOfAd3);

// The jar: made from stock by the recipe when the stock covers the whole recipe.
inline constexpr int kJarServings = 10;
bool refillJar(GameState &r_state);
// One sale: a serving, a cup and the price. False when the jar or the cups are empty.
bool sellCup(GameState &r_state);
// Each advertisement still running loses a day.
void countDownAdvertising(GameState &r_state);

// The recipe and the price, edited in steps between their limits: lemons and sugar 1-20 a jar, ice
// 1-30, the price in steps of 5 cents from 0 to $100.00.
inline constexpr Limits kRecipeLemonLimits{1, 20};
inline constexpr Limits kRecipeSugarLimits{1, 20};
inline constexpr Limits kRecipeIceLimits{1, 30};
inline constexpr Limits kPriceLimits{0, 10000};
inline constexpr int kPriceStep = 5;
enum class RecipeStep { PlusLemons, MinusLemons, PlusSugar, MinusSugar, PlusIce, MinusIce, PlusCost, MinusCost };
// The recipe panel's buttons by name: the panel names its buttons from here, and a tap is answered
// by the same table.
struct NamedRecipeStep {
	std::string_view name;
	RecipeStep step;
};
inline constexpr NamedRecipeStep kRecipeSteps[] = {{"plusLemons", RecipeStep::PlusLemons},
		{"minusLemons", RecipeStep::MinusLemons}, {"plusSugar", RecipeStep::PlusSugar},
		{"minusSugar", RecipeStep::MinusSugar}, {"plusIce", RecipeStep::PlusIce}, {"minusIce", RecipeStep::MinusIce},
		{"plusCost", RecipeStep::PlusCost}, {"minusCost", RecipeStep::MinusCost}};
constexpr const char *recipeStepName(RecipeStep p_step) {
	for (const NamedRecipeStep &named : kRecipeSteps) {
		if (named.step == p_step) {
			return named.name.data();
		}
	}
	return "";
}
std::optional<RecipeStep> recipeStepNamed(std::string_view p_buttonName);
// Applies the step if its limit allows; returns whether it did.
bool applyRecipeStep(GameState &r_state, RecipeStep p_step);

// Everything for sale on the game screen: the button's name, the price in cents and what it buys.
enum class Goods { WaterOneTree, WaterAllTrees, Cups, Sugar, Reputation, Flyers, Internet, Tv, IceHits, Tree };
struct Purchase {
	std::string_view name;
	int cost;
	Goods goods;
	int amount; // cups, sugar, reputation points, days of advertising, taps, or the tree's number
};
inline constexpr Purchase kPurchases[] = {
		{"singleTree", 400, Goods::WaterOneTree, 0},
		{"allTrees", 1000, Goods::WaterAllTrees, 4},
		{"buyLemonTree1", 2500, Goods::Tree, 1},
		{"buyLemonTree2", 2500, Goods::Tree, 2},
		{"buyLemonTree3", 2500, Goods::Tree, 3},
		{"buyCupLow", 50, Goods::Cups, 10},
		{"buyCupMedium", 100, Goods::Cups, 25},
		{"buyCupHigh", 175, Goods::Cups, 50},
		{"buySugarLow", 50, Goods::Sugar, 10},
		{"buySugarMedium", 100, Goods::Sugar, 25},
		{"buySugarHigh", 175, Goods::Sugar, 50},
		{"flyer", 1500, Goods::Flyers, 5},
		{"internet", 3000, Goods::Internet, 5},
		{"tv", 4500, Goods::Tv, 5},
		{"buyDonationLow", 50, Goods::Reputation, 1},
		{"buyDonationMedium", 250, Goods::Reputation, 10},
		{"buyDonationHigh", 500, Goods::Reputation, 25},
		{"buyLowIce", 400, Goods::IceHits, 10},
		{"buyHighIce", 1000, Goods::IceHits, 30},
};
inline constexpr float kMaxReputation = 1000;

const Purchase *purchaseNamed(std::string_view p_buttonName);
// Tree p_tree's (1-3) purchase; null for any other number.
const Purchase *treePurchase(int p_tree);
// The purchase of the button named p_buttonName, found while compiling: a name the table does not
// hold does not compile. The screens name and title their price buttons from what it returns.
consteval const Purchase &purchaseFor(std::string_view p_buttonName) {
	for (const Purchase &purchase : kPurchases) {
		if (purchase.name == p_buttonName) {
			return purchase;
		}
	}
	throw "no purchase has this button name";
}
// Money covers the price: the one test that also colours the buttons.
bool canAfford(int p_moneyCents, int p_cost);
// Whether the purchase may go ahead now (money, and reputation below the top for donations).
bool purchaseAllowed(const GameState &p_state, const Purchase &p_purchase);
// Charges the price and adds what was bought. Trees and watering only charge: the trees and
// lemons are nodes, which the game screen moves and shows.
void applyPurchase(GameState &r_state, const Purchase &p_purchase);

} // namespace zest
