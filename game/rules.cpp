/*
 * Works out the season's decisions from plain numbers and a GameState, keeping nothing between
 * calls. purchaseChance gives the figure that customerBuys holds against a draw and that
 * reputationRollChance raises for reputationRises, while buyReason goes back to the separate terms
 * to explain a refusal. refillJar, sellCup and applyRecipeStep test before they change the state,
 * so a refusal leaves it untouched. applyPurchase tests nothing, so purchaseAllowed has to pass
 * first.
 */
#include "rules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace zest {

namespace {

// The clamp has to come before the narrowing: once cast to int, an out-of-range sum has already
// lost its true value.
int clampToInt(long long p_value) { return int(std::clamp<long long>(p_value, INT_MIN, INT_MAX)); }

} // namespace

// readSavedGame also calls this, and takes its values for stored entries that are no number, so a
// change here alters loading too. Members not set below keep GameState's own defaults.
GameState newGameState(int p_temperature) {
	GameState state;
	state.moneyCents = kNewGameMoney;
	state.temperature = p_temperature;
	state.recipeLemon = 6;
	state.recipeSugar = 8;
	state.recipeIce = 10;
	state.price = 25;
	state.day = 1;
	return state;
}

// One operand is widened before the addition, so the sum itself cannot overflow: INT_MAX + 5 is
// formed in full and then held to INT_MAX.
int saturatingAdd(int p_a, int p_b) { return clampToInt((long long)p_a + p_b); }
int saturatingSubtract(int p_a, int p_b) { return clampToInt((long long)p_a - p_b); }

// The remainder of 101 gives both 0 and 100. As a tie succeeds, a chance of 35.3 accepts draws 0
// to 35, which is 36 of the 101 values.
int percentDraw(uint32_t p_random) { return int(p_random % 101u); }
int temperatureDraw(uint32_t p_random) {
	// The + 1 keeps the top degree in reach: 104 - 45 + 1 = 60 values, so remainders 0-59 become
	// 45-104.
	return int(p_random % uint32_t(kTemperatureLimits.high - kTemperatureLimits.low + 1)) + kTemperatureLimits.low;
}

float iceTerm(int p_jarIce) { return p_jarIce <= 4 ? -5.0f : p_jarIce <= 15 ? 2.0f : 0.0f; }
// The term jumps at its threshold: 4 lemons take 3, 5 take nothing. The subtraction is done in
// long long because 7 minus a hugely negative int would overflow.
float lemonTerm(int p_jarLemon) { return p_jarLemon <= 4 ? -float(7 - (long long)p_jarLemon) : 0.0f; }
float sugarTerm(int p_jarSugar) { return p_jarSugar <= 5 ? -float(9 - (long long)p_jarSugar) : 0.0f; }
// purchaseChance has the same price formula written into its first line, so the two must change
// together or buyReason will weigh a different price than the one charged against the chance.
double priceTerm(int p_price) { return double(p_price) / 5 * 3.2 / 1000 * 100; }

// The result is not held to 0-100. A new game's recipe at 25 cents and no reputation gives 34.9 -
// 1.6 + 2 for the ice = 35.3; a high price takes it below 0, where no draw buys.
float purchaseChance(int p_price, float p_reputation, int p_jarLemon, int p_jarIce, int p_jarSugar) {
	// 34.9 %, less 0.064 % a cent of price, plus 0.1 % a reputation point; the terms are added one
	// by one in float, which is how the season's figures were made.
	float chance = float((349 - double(p_price) / 5 * 3.2 + double(p_reputation)) / 1000 * 100);
	chance += iceTerm(p_jarIce);
	chance += lemonTerm(p_jarLemon);
	chance += sugarTerm(p_jarSugar);
	return chance;
}

BuyReason buyReason(bool p_bought, int p_price, int p_jarLemon, int p_jarIce, int p_jarSugar, float p_lemonadeCounter,
		int p_numCups) {
	if (p_bought) {
		return BuyReason::Happy;
	}
	// Written as a negation so that a NaN counter also counts as an empty jar. The jar is tested
	// before the cups, so it is the reason given when both have run out.
	if (!(p_lemonadeCounter > 0)) {
		return BuyReason::NoLemonade;
	}
	if (p_numCups < 1) {
		return BuyReason::NoCups;
	}
	// What each term took from the chance; the first of the largest wins.
	const std::pair<double, BuyReason> against[] = {{-double(sugarTerm(p_jarSugar)), BuyReason::TooSour},
			{-double(lemonTerm(p_jarLemon)), BuyReason::TooSweet},
			{-double(std::min(iceTerm(p_jarIce), 0.0f)), BuyReason::NeedsIce},
			{priceTerm(p_price), BuyReason::TooPricey}};
	// Starting from 0 with a strict comparison means an untouched chance stays None and a tie
	// keeps the earlier row. With 4 sugar and 4 ice both take 5, and TooSour wins.
	BuyReason reason = BuyReason::None;
	double most = 0;
	for (const auto &[taken, why] : against) {
		if (taken > most) {
			most = taken;
			reason = why;
		}
	}
	return reason;
}

bool customerBuys(float p_chance, int p_draw, float p_lemonadeCounter, int p_numCups) {
	return p_chance >= float(p_draw) && p_lemonadeCounter > 0 && p_numCups >= 1;
}

float reputationRollChance(float p_purchaseChance, int p_jarLemon, int p_jarSugar) {
	// The exact comparisons with 100 are meant: only a chance of exactly 100 stops short of the
	// windows (99.9 and 100.1 take them). No draw of 0-100 can tell the difference, so the roll
	// comes out the same either way; the figure returned keeps the rule as it is.
	float chance = p_purchaseChance;
	// The favourite recipe also passes both windows below, so it returns 1050, above every draw.
	if (p_jarLemon == 7 && p_jarSugar == 9) {
		chance = 1000;
	} else if (chance == 100.0f) {
		return chance;
	}
	// Lemons of 5 to 9 count as near, and sugar of 7 to 11 below. A chance of 35.3 with 6 lemons
	// and 8 sugar becomes 85.3.
	if (std::llabs((long long)p_jarLemon - 7) <= 2) {
		chance += 25;
		if (chance == 100.0f) {
			return chance;
		}
	}
	if (std::llabs((long long)p_jarSugar - 9) <= 2) {
		chance += 25;
	}
	return chance;
}

bool reputationRises(float p_rollChance, int p_draw, float p_reputation) {
	return p_rollChance >= float(p_draw) && p_reputation < kMaxReputation;
}

// Only whether each campaign has days left matters, not how many. Two together earn 15 extra:
// flyers and internet give 40 + 20 + 15 = 75. All three give a flat 120 in place of the sum of 90.
int customerCount(int p_daysOfAd1, int p_daysOfAd2, int p_daysOfAd3) {
	const bool flyers = p_daysOfAd1 > 0;
	const bool internet = p_daysOfAd2 > 0;
	const bool tv = p_daysOfAd3 > 0;
	int count = flyers ? 40 : 30;
	if (internet) {
		count += 20;
	}
	if (tv) {
		count += 30;
	}
	const int running = int(flyers) + int(internet) + int(tv);
	if (running == 2) {
		count += 15;
	} else if (running == 3) {
		count = 120;
	}
	return count;
}

float secondsBetweenCustomers(int p_daysOfAd1, int p_daysOfAd2, int p_daysOfAd3) {
	// The trading window is 45 s long.
	return float(45.0 / customerCount(p_daysOfAd1, p_daysOfAd2, p_daysOfAd3));
}

bool refillJar(GameState &r_state) {
	// All three stocks are compared before any is reduced, so a shortage of one never uses up the
	// others.
	if (r_state.numLemons < r_state.recipeLemon || r_state.numIce < r_state.recipeIce ||
			r_state.numSugar < r_state.recipeSugar) {
		return false;
	}
	r_state.numLemons = saturatingSubtract(r_state.numLemons, r_state.recipeLemon);
	r_state.numIce = saturatingSubtract(r_state.numIce, r_state.recipeIce);
	r_state.numSugar = saturatingSubtract(r_state.numSugar, r_state.recipeSugar);
	// The jar keeps its own copy of the recipe, so later edits to the recipe leave the record of
	// what this jar was made from unchanged.
	r_state.currentRecipeIce = r_state.recipeIce;
	r_state.currentRecipeLemon = r_state.recipeLemon;
	r_state.currentRecipeSugar = r_state.recipeSugar;
	// Servings are added to what is left: a jar with 3 remaining goes to 13.
	r_state.lemonadeCounter += kJarServings;
	return true;
}

bool sellCup(GameState &r_state) {
	if (!(r_state.lemonadeCounter > 0 && r_state.numCups > 0)) {
		return false;
	}
	// The test above guarantees at least one cup, so a plain subtraction cannot overflow here; the
	// money can reach the top of int and is added with saturation.
	r_state.numCups -= 1;
	r_state.moneyCents = saturatingAdd(r_state.moneyCents, r_state.price);
	r_state.lemonadeCounter -= 1;
	return true;
}

void countDownAdvertising(GameState &r_state) {
	// Looping over addresses changes the state's own counters. One already at 0 stays there, which
	// customerCount reads as not running.
	for (int *days : {&r_state.daysOfAd1, &r_state.daysOfAd2, &r_state.daysOfAd3}) {
		if (*days > 0) {
			*days -= 1;
		}
	}
}

std::optional<RecipeStep> recipeStepNamed(std::string_view p_buttonName) {
	for (const NamedRecipeStep &named : kRecipeSteps) {
		if (named.name == p_buttonName) {
			return named.step;
		}
	}
	return std::nullopt;
}

bool applyRecipeStep(GameState &r_state, RecipeStep p_step) {
	auto step = [](int &r_value, Limits p_limits, int p_by) {
		const long long next = (long long)r_value + p_by;
		// Only the limit in the direction of travel is tested, so a value outside the range can
		// still be stepped back towards it. At a price of 10000, PlusCost would reach 10005 and is
		// refused.
		const bool allowed = p_by > 0 ? next <= p_limits.high : next >= p_limits.low;
		if (allowed) {
			r_value += p_by;
		}
		return allowed;
	};
	switch (p_step) {
		case RecipeStep::PlusLemons: return step(r_state.recipeLemon, kRecipeLemonLimits, 1);
		case RecipeStep::MinusLemons: return step(r_state.recipeLemon, kRecipeLemonLimits, -1);
		case RecipeStep::PlusSugar: return step(r_state.recipeSugar, kRecipeSugarLimits, 1);
		case RecipeStep::MinusSugar: return step(r_state.recipeSugar, kRecipeSugarLimits, -1);
		case RecipeStep::PlusIce: return step(r_state.recipeIce, kRecipeIceLimits, 1);
		case RecipeStep::MinusIce: return step(r_state.recipeIce, kRecipeIceLimits, -1);
		case RecipeStep::PlusCost: return step(r_state.price, kPriceLimits, kPriceStep);
		case RecipeStep::MinusCost: return step(r_state.price, kPriceLimits, -kPriceStep);
	}
	// Reached only if p_step holds a value that is none of the enumerators.
	return false;
}

const Purchase *purchaseNamed(std::string_view p_buttonName) {
	for (const Purchase &purchase : kPurchases) {
		if (purchase.name == p_buttonName) {
			// Points into the constant table, so the caller never frees it and it stays valid for
			// the whole run.
			return &purchase;
		}
	}
	return nullptr;
}

// More than the cost less a cent: in whole cents the same as at least the cost, so the exact price
// buys. Costs are the table's, so the cent taken off never overflows.
const Purchase *treePurchase(int p_tree) {
	for (const Purchase &purchase : kPurchases) {
		// The goods must be checked as well as the amount, since the smallest donation also has an
		// amount of 1.
		if (purchase.goods == Goods::Tree && purchase.amount == p_tree) {
			return &purchase;
		}
	}
	return nullptr;
}

// Written as "more than the price less a cent", which in whole cents is "at least the price": meant,
// and the same for every button.
bool canAfford(int p_moneyCents, int p_cost) { return p_moneyCents > p_cost - 1; }

bool purchaseAllowed(const GameState &p_state, const Purchase &p_purchase) {
	if (!canAfford(p_state.moneyCents, p_purchase.cost)) {
		return false;
	}
	// A donation needs only some room below the top: at 990 points one of 25 goes through at full
	// price and applyPurchase stops the total at 1000.
	return p_purchase.goods != Goods::Reputation || p_state.reputation < kMaxReputation;
}

void applyPurchase(GameState &r_state, const Purchase &p_purchase) {
	// Plain subtraction relies on the cost having been covered already; there is no floor at 0
	// here.
	r_state.moneyCents -= p_purchase.cost;
	switch (p_purchase.goods) {
		case Goods::WaterOneTree:
		case Goods::WaterAllTrees: break;
		case Goods::Cups: r_state.numCups = saturatingAdd(r_state.numCups, p_purchase.amount); break;
		case Goods::Sugar: r_state.numSugar = saturatingAdd(r_state.numSugar, p_purchase.amount); break;
		case Goods::Reputation:
			r_state.reputation = std::min(r_state.reputation + float(p_purchase.amount), kMaxReputation);
			break;
		// Days are added to those still running, so buying again with 2 left gives 7.
		case Goods::Flyers: r_state.daysOfAd1 = saturatingAdd(r_state.daysOfAd1, p_purchase.amount); break;
		case Goods::Internet: r_state.daysOfAd2 = saturatingAdd(r_state.daysOfAd2, p_purchase.amount); break;
		case Goods::Tv: r_state.daysOfAd3 = saturatingAdd(r_state.daysOfAd3, p_purchase.amount); break;
		case Goods::IceHits:
			r_state.numberOfIceHitsLeft = saturatingAdd(r_state.numberOfIceHitsLeft, p_purchase.amount);
			break;
		case Goods::Tree:
			(p_purchase.amount == 1   ? r_state.isTree1Purchased
					: p_purchase.amount == 2 ? r_state.isTree2Purchased
											 : r_state.isTree3Purchased) = true;
			break;
	}
}

} // namespace zest
