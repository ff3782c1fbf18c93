// The season's rules, as tables of cases.
#include "game/rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace zest;

namespace {

// Holds the season's rules to exact numbers: purchase chance, customer draws, speech bubbles,
// reputation, advertising, the jar, recipe steps and purchases. The chance and draw tests pass
// plain values to functions and compare what comes back. The stock and shop tests start from
// newGameState(70), overwrite the fields that matter, apply one rule and read the same state
// again. Many rows sit right on a limit or one step beside it, so a changed comparison or rounding
// shows up as a failed case.
TEST(RulesTest, PurchaseChanceWeighsPriceReputationAndTheJarsRecipe) {
	struct Case {
		int price;
		float reputation;
		int lemon, ice, sugar;
		float chance;
	};
	// The base is (349 - price / 5 × 3.2 + reputation) / 10. Fewer than 5 lemons take off 7 -
	// lemons, fewer than 6 sugar take off 9 - sugar, and fewer than 5 ice take off a flat 5, so an
	// empty recipe loses 7 + 9 + 5 = 21. The result is not held to 0 to 100: 136.9 is a valid
	// chance, and the price of 9995 gives one far below 0.
	const Case cases[] = {
			{25, 0, 6, 10, 8, 35.3f},     // the new game's recipe: 34.9 - 1.6 + 2
			{0, 1000, 7, 10, 9, 136.9f},  // every customer buys
			{0, 1000, 0, 0, 0, 113.9f},   // the most the recipe terms take away: 21
			{25, 0, 4, 4, 5, 33.3f - 5 - 3 - 4},
			{25, 0, 5, 16, 6, 33.3f},     // nothing for 5+ lemons, 6+ sugar, 16+ ice
			{25, 0, 6, 15, 8, 35.3f},     // 5 to 15 ice add 2
			{25, 0, 6, 5, 8, 35.3f},
			{9995, 0, 6, 10, 8, float((349 - 9995 / 5.0 * 3.2) / 10) + 2},
			{100, 523, 6, 10, 8, float((349 - 64 + 523) / 10.0) + 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "price " << c.price << " reputation " << c.reputation);
		EXPECT_NEAR(purchaseChance(c.price, c.reputation, c.lemon, c.ice, c.sugar), c.chance, 1e-4);
	}
	// Hostile saves: no overflow however far the recipe lies from the limits.
	EXPECT_TRUE(std::isfinite(purchaseChance(INT_MIN, 0, INT_MIN, INT_MIN, INT_MIN)));
}

TEST(RulesTest, ACustomerBuysOnADrawAtOrBelowTheChanceWhileLemonadeAndCupsLast) {
	const float chance = 35.3f;
	EXPECT_TRUE(customerBuys(chance, 35, 10, 1));
	EXPECT_FALSE(customerBuys(chance, 36, 10, 1));
	EXPECT_TRUE(customerBuys(0.0f, 0, 1, 1)) << "a chance of exactly 0 still buys on a draw of 0";
	EXPECT_FALSE(customerBuys(-0.1f, 0, 1, 1));
	EXPECT_FALSE(customerBuys(chance, 0, 0, 1)) << "empty jar";
	EXPECT_FALSE(customerBuys(chance, 0, 10, 0)) << "no cups";
	// 36 of the 101 draws buy at the new game's chance.
	int buyers = 0;
	// The draw runs from 0 to 100 inclusive. At 35.3 the draws 0 to 35 buy, which makes 36, since
	// the comparison includes equality and 0 is a draw too.
	for (int draw = 0; draw <= 100; ++draw) {
		buyers += customerBuys(chance, draw, 10, 5);
	}
	EXPECT_EQ(buyers, 36);
}

TEST(RulesTest, TheBubbleNamesTheTermThatTookMostFromTheChanceOrWhatWasMissing) {
	struct Case {
		bool bought;
		int price, lemon, ice, sugar;
		float lemonade;
		int cups;
		BuyReason reason;
	};
	// The price takes price / 5 × 3.2 / 10, so 25 cents cost 1.6 points, 125 cost 8 and 500 cost
	// 32. Missing stock is looked at before these terms, and the largest term then wins. In the
	// row with 3 lemons and 5 sugar both terms are 4, and the sugar's is named.
	const Case cases[] = {
			{true, 500, 1, 1, 1, 10, 5, BuyReason::Happy},        // a buyer is happy whatever the recipe
			{false, 25, 6, 10, 8, 0, 5, BuyReason::NoLemonade},   // an empty jar comes before the cups
			{false, 25, 6, 10, 8, 0, 0, BuyReason::NoLemonade},
			{false, 25, 6, 10, 8, 10, 0, BuyReason::NoCups},
			{false, 500, 6, 10, 8, 10, 5, BuyReason::TooPricey},  // 32 off for the price
			{false, 25, 6, 10, 8, 10, 5, BuyReason::TooPricey},   // the good recipe leaves only the price
			{false, 25, 6, 10, 1, 10, 5, BuyReason::TooSour},     // 8 off for 1 sugar, 1.6 for the price
			{false, 25, 1, 10, 8, 10, 5, BuyReason::TooSweet},    // 6 off for 1 lemon
			{false, 25, 6, 1, 8, 10, 5, BuyReason::NeedsIce},     // 5 off for 1 ice
			{false, 25, 6, 16, 8, 10, 5, BuyReason::TooPricey},   // lots of ice adds nothing, takes nothing
			{false, 125, 6, 1, 8, 10, 5, BuyReason::TooPricey},   // 8 off for the price beats 5 for the ice
			{false, 25, 3, 10, 5, 10, 5, BuyReason::TooSour},     // 4 and 4: the sugar's comes first
			{false, 25, 2, 1, 8, 10, 5, BuyReason::TooSweet},     // 5 and 5: the lemons' before the ice's
			{false, 0, 6, 10, 8, 10, 5, BuyReason::None},         // free and well made: only the draw said no
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "price " << c.price << " recipe " << c.lemon << "/" << c.ice << "/" << c.sugar
										<< " jar " << c.lemonade << " cups " << c.cups);
		EXPECT_EQ(buyReason(c.bought, c.price, c.lemon, c.ice, c.sugar, c.lemonade, c.cups), c.reason);
	}
}

TEST(RulesTest, DrawsTakeTheRandomValueModuloTheirRange) {
	EXPECT_EQ(percentDraw(0), 0);
	EXPECT_EQ(percentDraw(100), 100);
	EXPECT_EQ(percentDraw(101), 0);
	// The remainder is taken before the cast: 4294967295 % 101 is 67, while the value cast to int
	// first would be -1.
	EXPECT_EQ(percentDraw(UINT32_MAX), int(UINT32_MAX % 101));
	EXPECT_EQ(temperatureDraw(0), 45);
	EXPECT_EQ(temperatureDraw(59), 104);
	EXPECT_EQ(temperatureDraw(60), 45);
	// 4294967295 % 60 is 15, so this draw is 60 degrees; the range is 45 to 104.
	EXPECT_EQ(temperatureDraw(UINT32_MAX), int(UINT32_MAX % 60) + 45);
}

TEST(RulesTest, TheReputationRollAddsItsWindowsToThePurchaseChance) {
	struct Case {
		float chance;
		int lemon, sugar;
		float roll;
	};
	// Each window adds 25 when its amount is within 2 of the favourite: 35.3 + 25 + 25 = 85.3. The
	// favourite recipe replaces the chance with 1000 instead of adding to it, so the 10 is gone
	// from 1050. Only a value of exactly 100 skips a window; 1000 is above it and still gets both.
	const Case cases[] = {
			{35.3f, 6, 8, 85.3f},  // both windows
			{35.3f, 4, 8, 60.3f},  // lemons 3 off the favourite 7: sugar only
			{35.3f, 6, 12, 60.3f}, // sugar 3 off the favourite 9: lemons only
			{35.3f, 9, 11, 85.3f}, // 2 off is still inside
			{35.3f, 1, 1, 35.3f},
			{10, 7, 9, 1050},      // the favourite recipe: 1000, then both windows
			{100, 6, 8, 100},      // exactly 100 skips both windows
			{75, 6, 8, 100},       // reaching exactly 100 in the lemon window skips the sugar one
			{75, 1, 8, 100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "chance " << c.chance << " lemons " << c.lemon << " sugar " << c.sugar);
		EXPECT_FLOAT_EQ(reputationRollChance(c.chance, c.lemon, c.sugar), c.roll);
	}
	int rises = 0;
	for (int draw = 0; draw <= 100; ++draw) {
		rises += reputationRises(85.3f, draw, 0);
	}
	// The draws 0 to 85 are at or below 85.3, which makes 86.
	EXPECT_EQ(rises, 86);
	EXPECT_FALSE(reputationRises(1050, 0, 1000)) << "reputation stops at 1000";
	EXPECT_TRUE(reputationRises(1050, 100, 999));
}

TEST(RulesTest, AdvertisingSetsTheDaysCustomerCountAndTheirSpacing) {
	struct Case {
		bool flyers, internet, tv;
		int count;
	};
	// The base is 30; flyers add 10, internet 20 and TV 30. Two kinds together bring 15 more and
	// all three 30 more: 30 + 10 + 20 + 15 = 75, and 30 + 60 + 30 = 120.
	const Case cases[] = {{false, false, false, 30}, {true, false, false, 40}, {false, true, false, 50},
			{false, false, true, 60}, {true, true, false, 75}, {true, false, true, 85}, {false, true, true, 95},
			{true, true, true, 120}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.count);
		EXPECT_EQ(customerCount(c.flyers ? 5 : 0, c.internet ? 3 : 0, c.tv ? 1 : 0), c.count);
		// The customers share 45 seconds, so 30 of them come 1.5 seconds apart and 120 come 0.375
		// apart.
		EXPECT_FLOAT_EQ(secondsBetweenCustomers(c.flyers, c.internet, c.tv), float(45.0 / c.count));
	}
	EXPECT_EQ(customerCount(-3, 0, 0), 30) << "only days left count";
}

TEST(RulesTest, TheJarIsMadeOnlyFromEnoughStockForTheWholeRecipe) {
	GameState state = newGameState(70);
	state.numLemons = 6;
	state.numIce = 10;
	state.numSugar = 7;
	EXPECT_FALSE(refillJar(state)) << "one sugar short";
	EXPECT_EQ(state.lemonadeCounter, 0);
	// Lemons and ice are not topped up after the refused refill. The 6 lemons still suffice below,
	// which shows that the refusal took nothing.
	state.numSugar = 9;
	state.recipeIce = 9;
	ASSERT_TRUE(refillJar(state));
	EXPECT_EQ(state.lemonadeCounter, 10);
	EXPECT_EQ(state.numLemons, 0);
	EXPECT_EQ(state.numIce, 1);
	EXPECT_EQ(state.numSugar, 1);
	// The jar keeps its own copy of the recipe it was made from, apart from the recipe fields that
	// the player can change afterwards.
	EXPECT_EQ(state.currentRecipeLemon, 6);
	EXPECT_EQ(state.currentRecipeIce, 9);
	EXPECT_EQ(state.currentRecipeSugar, 8);

	state.numCups = 1;
	ASSERT_TRUE(sellCup(state));
	EXPECT_EQ(state.moneyCents, 4025);
	EXPECT_EQ(state.lemonadeCounter, 9);
	EXPECT_EQ(state.numCups, 0);
	EXPECT_FALSE(sellCup(state)) << "no cups left";
	state.numCups = 5;
	state.lemonadeCounter = 0;
	EXPECT_FALSE(sellCup(state)) << "empty jar";
	EXPECT_EQ(state.moneyCents, 4025);
}

TEST(RulesTest, GainsStopAtTheEndsOfInt) {
	GameState state = newGameState(70);
	state.moneyCents = INT_MAX - 10;
	state.numCups = 1;
	state.lemonadeCounter = 1;
	ASSERT_TRUE(sellCup(state));
	// The price of 25 is more than the 10 cents of room left, so the sum stops at the limit and
	// does not wrap to a negative amount.
	EXPECT_EQ(state.moneyCents, INT_MAX);
	EXPECT_EQ(saturatingAdd(INT_MAX, 10), INT_MAX);
	EXPECT_EQ(saturatingAdd(INT_MIN, -10), INT_MIN);
	EXPECT_EQ(saturatingSubtract(INT_MIN, 1), INT_MIN);
	EXPECT_EQ(saturatingSubtract(5, -INT_MAX), INT_MAX);
	// A hostile recipe cannot overflow the stock it takes from.
	state.recipeLemon = INT_MIN;
	// With no ice or sugar asked for, the lemons alone decide whether the jar can be made.
	state.recipeIce = state.recipeSugar = 0;
	state.numLemons = 1;
	state.lemonadeCounter = 0;
	ASSERT_TRUE(refillJar(state));
	// Taking INT_MIN from 1 means adding 2147483648, which is past INT_MAX, so the stock stops
	// there.
	EXPECT_EQ(state.numLemons, INT_MAX);
}

TEST(RulesTest, TheRecipeAndThePriceStayWithinTheirLimits) {
	struct Case {
		const char *button;
		int before;
		int after;
	};
	// Lemons and sugar go from 1 to 20, ice from 1 to 30 and the price from 0 to 10000 in steps of
	// 5. A step that would pass a limit is refused whole: minusCost at 4 leaves 4 and does not cut
	// the price to 0.
	const Case cases[] = {{"plusLemons", 19, 20}, {"plusLemons", 20, 20}, {"minusLemons", 2, 1}, {"minusLemons", 1, 1},
			{"plusSugar", 19, 20}, {"plusSugar", 20, 20}, {"minusSugar", 2, 1}, {"minusSugar", 1, 1},
			{"plusIce", 29, 30}, {"plusIce", 30, 30}, {"minusIce", 2, 1}, {"minusIce", 1, 1}, {"plusCost", 9995, 10000},
			{"plusCost", 10000, 10000}, {"plusCost", 25, 30}, {"minusCost", 5, 0}, {"minusCost", 0, 0},
			{"minusCost", 4, 4}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.button << " from " << c.before);
		GameState state = newGameState(70);
		const std::optional<RecipeStep> step = recipeStepNamed(c.button);
		ASSERT_TRUE(step);
		const std::string name = c.button;
		// A reference to the field this button should change, so the write below sets up the state
		// itself and the check after the step reads the same field.
		int &value = name.find("Lemons") != std::string::npos ? state.recipeLemon
				: name.find("Sugar") != std::string::npos	  ? state.recipeSugar
				: name.find("Ice") != std::string::npos		  ? state.recipeIce
															  : state.price;
		value = c.before;
		EXPECT_EQ(applyRecipeStep(state, *step), c.before != c.after);
		EXPECT_EQ(value, c.after);
	}
	EXPECT_FALSE(recipeStepNamed("plusMoney"));
}

TEST(RulesTest, EveryPurchaseNeedsItsPriceAndBuysItsAmountOfWhatItSells) {
	for (const Purchase &purchase : kPurchases) {
		SCOPED_TRACE(purchase.name);
		// Compares addresses, not contents: if two entries shared a name, the lookup would give
		// the same entry for both and one of them would fail here.
		EXPECT_EQ(purchaseNamed(purchase.name), &purchase) << "each button's name once";
		GameState state = newGameState(70);
		state.moneyCents = purchase.cost - 1;
		EXPECT_FALSE(purchaseAllowed(state, purchase)) << "one cent short";
		state.moneyCents = purchase.cost;
		ASSERT_TRUE(purchaseAllowed(state, purchase));
		// Copied once the money is set, so expected differs from state only by what the switch
		// adds and by the price, which leaves exactly 0.
		GameState expected = state;
		expected.moneyCents = 0;
		switch (purchase.goods) {
			// The trees and their lemons are nodes: watering only charges here.
			case Goods::WaterOneTree:
			case Goods::WaterAllTrees: break;
			case Goods::Cups: expected.numCups += purchase.amount; break;
			case Goods::Sugar: expected.numSugar += purchase.amount; break;
			case Goods::Reputation: expected.reputation += float(purchase.amount); break;
			case Goods::Flyers: expected.daysOfAd1 += purchase.amount; break;
			case Goods::Internet: expected.daysOfAd2 += purchase.amount; break;
			case Goods::Tv: expected.daysOfAd3 += purchase.amount; break;
			case Goods::IceHits: expected.numberOfIceHitsLeft += purchase.amount; break;
			case Goods::Tree:
				// For a tree, amount is the tree's number from 1 to 3 and not a quantity; the
				// conditional below picks the matching flag and sets it.
				ASSERT_EQ(treePurchase(purchase.amount), &purchase);
				(purchase.amount == 1 ? expected.isTree1Purchased
						: purchase.amount == 2 ? expected.isTree2Purchased
											   : expected.isTree3Purchased) = true;
				break;
		}
		applyPurchase(state, purchase);
		// Comparing the whole state also catches a purchase that changes a field it should leave
		// alone.
		EXPECT_TRUE(state == expected) << "the price is taken and only what the button sells is added";
	}
	EXPECT_EQ(purchaseNamed("buyNothing"), nullptr);
	EXPECT_EQ(treePurchase(0), nullptr);
	EXPECT_EQ(treePurchase(4), nullptr);
}

TEST(RulesTest, DonationsRaiseReputationUpToAThousandAndNotBeyond) {
	struct Case {
		const char *button;
		float before, after;
		bool allowed;
	};
	const Case cases[] = {{"buyDonationLow", 0, 1, true}, {"buyDonationLow", 999, 1000, true},
			{"buyDonationMedium", 995, 1000, true}, {"buyDonationHigh", 980, 1000, true},
			{"buyDonationHigh", 1000, 1000, false}, {"buyDonationLow", 1000, 1000, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.button << " at " << c.before);
		GameState state = newGameState(70);
		state.reputation = c.before;
		// The names in the table must exist in kPurchases, since an unknown one gives null and
		// this line dereferences the result.
		const Purchase &purchase = *purchaseNamed(c.button);
		EXPECT_EQ(purchaseAllowed(state, purchase), c.allowed);
		// canAfford looks at the money alone, whereas purchaseAllowed also refuses a donation once
		// reputation is at 1000.
		EXPECT_TRUE(canAfford(state.moneyCents, purchase.cost)) << "the colour shows green all the same";
		if (c.allowed) {
			applyPurchase(state, purchase);
		}
		// Refused rows have the same value before and after, so this holds for them without a
		// purchase.
		EXPECT_EQ(state.reputation, c.after);
	}
}

TEST(RulesTest, AdvertisingLosesADayAtEachDayEndUntilItIsGone) {
	GameState state = newGameState(70);
	state.daysOfAd1 = 1;
	state.daysOfAd2 = 0;
	state.daysOfAd3 = 5;
	countDownAdvertising(state);
	EXPECT_EQ(state.daysOfAd1, 0);
	// A count already at 0 stays there and does not go to -1.
	EXPECT_EQ(state.daysOfAd2, 0);
	EXPECT_EQ(state.daysOfAd3, 4);
	EXPECT_EQ(customerCount(state.daysOfAd1, state.daysOfAd2, state.daysOfAd3), 60) << "TV only";
}

} // namespace
