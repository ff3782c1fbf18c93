// The money format, the result and score texts, the rank bands and the high-score table.
#include "game/money_format.h"
#include "scenes/results.h"

#include <gtest/gtest.h>

#include <climits>

using namespace zest;

namespace {

// Pins down how cents become text and how a season's result is ranked and stored, all through
// plain function calls on tables of cases. Amounts are ints in cents, with the minus sign before
// the dollar sign, and both ends of int are tried because INT_MIN has no positive counterpart in
// int. The result and score texts show amounts in the same money format, and the high-score cases
// compare the whole table after an entry.
TEST(MoneyAndResultsTest, MoneyIsDollarsAndTwoDigitsOfCents) {
	const std::pair<int, const char *> cases[] = {{4000, "$40.00"}, {950, "$9.50"}, {5, "$0.05"}, {0, "$0.00"},
			{25, "$0.25"}, {300000, "$3000.00"}, {INT_MAX, "$21474836.47"}, {-950, "-$9.50"}, {-5, "-$0.05"},
			{INT_MIN, "-$21474836.48"}};
	for (auto [cents, text] : cases) {
		EXPECT_EQ(formatMoney(cents), text) << cents;
	}
}

TEST(MoneyAndResultsTest, ResultAndScoreTextsReadAsTheScreensShowThem) {
	EXPECT_EQ(resultText(950), "You made $9.50.");
	EXPECT_EQ(resultText(5), "You made $0.05.");
	EXPECT_EQ(resultText(0), "You made $0.00.");
	EXPECT_EQ(resultText(-950), "You made -$9.50.");
	EXPECT_EQ(scoreLineText(1, 300000), "1.  $3000.00");
	EXPECT_EQ(scoreLineText(2, 5), "2.  $0.05");
	// A stored 0 is an empty place, so it reads as dashes and not as $0.00.
	EXPECT_EQ(scoreLineText(3, 0), "3.  -------");
}

TEST(MoneyAndResultsTest, RanksChangeExactlyAtTheBandEdges) {
	// A band includes its lower edge, so each edge stands beside the value one cent below it.
	const std::pair<int, const char *> cases[] = {{INT_MAX, "PERFECT"}, {500000, "PERFECT"}, {499999, "A"},
			{400000, "A"}, {399999, "B"}, {300000, "B"}, {299999, "C"}, {200000, "C"}, {199999, "D"}, {100000, "D"},
			{99999, "E"}, {50000, "E"}, {49999, "F"}, {0, "F"}, {-1, "F"}, {INT_MIN, "F"}};
	for (auto [cents, rank] : cases) {
		EXPECT_STREQ(rankText(cents), rank) << cents;
	}
}

TEST(MoneyAndResultsTest, AResultEntersBelowEqualResultsAndPushesTheRestDown) {
	struct Case {
		std::array<int, 3> stored;
		int result;
		std::array<int, 3> after;
		int placed;
	};
	// placed counts from 1, and 0 means the result did not enter. 250000 is below 300000 but above
	// 200000, so it takes place 2 and 100000 drops out.
	const Case cases[] = {
			{{300000, 200000, 100000}, 400000, {400000, 300000, 200000}, 1},
			{{300000, 200000, 100000}, 200000, {300000, 200000, 200000}, 3},
			{{300000, 200000, 100000}, 250000, {300000, 250000, 200000}, 2},
			{{300000, 0, 0}, 300000, {300000, 300000, 0}, 2},
			{{0, 0, 0}, 5, {5, 0, 0}, 1},
			{{0, 0, 0}, 0, {0, 0, 0}, 0},
			{{0, 0, 0}, -100, {0, 0, 0}, 0},
			{{300000, 200000, 100000}, 100000, {300000, 200000, 100000}, 0},
			// A stored result below 0 (no play makes one) is an empty place, and no negative result
			// enters above it.
			{{300000, -5, INT_MIN}, -3, {300000, 0, 0}, 0},
			{{-5, -5, -5}, 100, {100, 0, 0}, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.result);
		const HighScores table = enterHighScore(c.stored, c.result);
		EXPECT_EQ(table.scores, c.after);
		EXPECT_EQ(table.placed, c.placed);
	}
}

} // namespace
