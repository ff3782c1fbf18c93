// A day's trading allocates nothing but the customers it makes: walking, deciding, buying, the
// sale's sound and refreshed numbers, refilling the jar and leaving all run on what exists.
#include "game_fixture.h"

#include "support/allocation_counter.h"

using namespace zest;
using namespace zest::testing;

namespace {

class TradingAllocationTest : public GameFixture {};

TEST_F(TradingAllocationTest, TradingFramesAllocateOnlyWhenACustomerIsMade) {
	for (auto [key, value] : {std::pair{"ExistingGame", 1}, {"day", 1}, {"price", 25}, {"recipeLemon", 7}, {"recipeSugar", 9},
				 {"recipeIce", 10}, {"currentRecipeLemon", 7}, {"currentRecipeSugar", 9}, {"currentRecipeIce", 10},
				 {"numLemons", 500}, {"numIce", 500}, {"numSugar", 500}, {"numCups", 500}, {"playAudio", 1},
				 {"daysOfAd1", 3}, {"daysOfAd2", 3}, {"daysOfAd3", 3}, {"temperature", 80}}) {
		store().setInteger(key, value);
	}
	store().setDouble("moneyCents", 4000);
	store().setFloat("lemonadeCounter", 10);
	GameScene *game = startGame(false);
	ASSERT_TRUE(game);
	// Into the trading window, with customers already coming and going.
	frames(60 * 25);
	ASSERT_GT(game->today.sales, 0);

	int framesWithAllocations = 0;
	int framesCounted = 0;
	const int salesBefore = game->today.sales;
	const int jarsBefore = game->today.jarsMade;
	for (int frame = 0; frame < 60 * 30; ++frame) {
		const int customersBefore = game->today.customers;
		startCountingAllocations();
		frames(1);
		const long allocations = stopCountingAllocations();
		if (game->today.customers != customersBefore) {
			continue; // making a customer allocates it and everything it will do
		}
		++framesCounted;
		if (allocations != 0) {
			++framesWithAllocations;
			ADD_FAILURE() << allocations << " allocations at day time " << game->dayTimer;
			if (framesWithAllocations > 5) {
				break;
			}
		}
	}
	EXPECT_EQ(framesWithAllocations, 0);
	EXPECT_GT(framesCounted, 60 * 20);
	EXPECT_GT(game->today.sales, salesBefore + 20) << "sales happened while counting";
	EXPECT_GT(game->today.jarsMade, jarsBefore) << "and jars were made";
}

} // namespace
