// The season's save: every saved member comes back from the store as it was saved, with its key's
// type, and the save holds no key besides the season's; a new game writes nothing until its first
// day ends; hostile stored money is held to what play makes.
#include "game/saved_game.h"
#include "game/season_history.h"
#include "game_dump.h"
#include "run_game.h"
#include "ui/button_names.h"

#include <climits>
#include <set>

using namespace zest;
using namespace zest::testing;

namespace {

// The data folder is emptied once, before the test, and not between runs. A second run in the same
// test therefore continues from what the first one stored, which is how these tests prove a save
// comes back.
class SaveTest : public GameRunTest {
protected:
	// The dump and store commands are appended to the last line, so p_script has to end with a
	// newline. Each call overwrites dump.json and store.json. The status is checked with EXPECT
	// because gtest's ASSERT macros cannot be used in a function that returns a value.
	Dump run(const std::string &p_script) {
		const GameRun result = runScript(p_script + "dump dump.json\n"
													"store store.json\n");
		EXPECT_EQ(result.status, 0) << result.errors;
		return Dump::fromFile(file("dump.json").string());
	}
	// Reads the copy written by the store command at the end of the latest run, not
	// data/store.json, which the tests below write to plant a store before a run.
	Json store() const { return Json::parse(read(file("store.json"))); }
};

// The names are spelled as the store's "type" field has them. The "?" matches none of these, so a
// type not listed here fails the comparison instead of passing unnoticed.
const char *typeName(engine::ValueType p_type) {
	switch (p_type) {
		case engine::ValueType::Int: return "int";
		case engine::ValueType::Bool: return "bool";
		case engine::ValueType::Float: return "float";
		case engine::ValueType::Double: return "double";
	}
	return "?";
}

TEST_F(SaveTest, ADaysSaveBringsBackEveryMemberAndThePickedLemonsTreeByTree) {
	const Dump played = run(
			"scene game-new\n"
			"tap manage\n"
			"wait 0.4\n"
			"tap ad\n"
			"tap flyer\n"
			"tap exitAd\n"
			"tap lemon\n"
			"wait 0.4\n"
			"tap buyLemonTree1\n"
			"wait 1.1\n"
			"tap lemon1T1\n"
			"tap lemon3T1\n"
			"tap stand\n"
			"wait 0.4\n"
			"tap lemonadeMenu\n"
			"tap plusCost\n"
			"tap minusLemons\n"
			"tap exitLemonadeMenu\n"
			"wait 70\n");
	ASSERT_TRUE(played.state()["isDayOver"].get<bool>()) << "the day has ended and been saved";
	EXPECT_EQ(played.number("day"), 2);
	const Json saved = store();
	// The season's keys and nothing else: each member in its type, the lemons, the day's figures.
	std::set<std::string> expected{kExistingGameKey};
	// The season's table of keys drives both checks, so a row added there is expected in the save
	// without a change here.
	for (const SavedKey &row : kSavedKeys) {
		expected.insert(row.key);
		EXPECT_EQ(saved[row.key]["type"], typeName(row.type)) << row.key;
	}
	expected.insert(buttons::kLemons.begin(), buttons::kLemons.end());
	// Both figures of every day are expected after day 1 alone, because the save also holds
	// entries for days not yet played.
	for (int day = 1; day <= kSeasonDays; ++day) {
		expected.insert(dayMoneyKey(day));
		expected.insert(dayReputationKey(day));
	}
	// Comparing whole sets catches a key too many as well as one missing.
	std::set<std::string> keys;
	for (const auto &[key, value] : saved.items()) {
		keys.insert(key);
	}
	EXPECT_EQ(keys, expected);
	EXPECT_EQ(saved["ExistingGame"], Json::parse(R"({"type": "int", "value": 1})"));
	EXPECT_EQ(saved["isTree1Purchased"], Json::parse(R"({"type": "bool", "value": true})"));
	EXPECT_EQ(saved["lemon1T1"]["value"], false);
	EXPECT_EQ(saved["lemon2T1"]["value"], true);
	EXPECT_EQ(saved["lemon3T1"]["value"], false);
	EXPECT_EQ(saved["lemon3T2"]["value"], true);
	EXPECT_EQ(saved["price"]["value"], 30);
	EXPECT_EQ(saved["recipeLemon"]["value"], 5);
	EXPECT_EQ(saved["daysOfAd1"]["value"], 4) << "bought on day 1, counted down at its end";
	EXPECT_EQ(saved["moneyCents"]["value"], 0) << "the flyers and the tree took all of it";

	const Dump continued = run("scene game-continue\n");
	// The second run was given no values of its own, so whatever matches here came through the
	// data folder.
	for (const SavedKey &row : kSavedKeys) {
		EXPECT_EQ(continued.state()[row.key], played.state()[row.key]) << row.key;
	}
	EXPECT_EQ(continued.number("dayTimer"), 0) << "a continued game starts its day from the start";
	// One digit per lemon, five to a tree, 0 for picked: the first and third digits are lemon1T1
	// and lemon3T1, and the other thirteen are still 1.
	EXPECT_EQ(continued.state()["savedLemons"], "010111111111111");
	for (const char *hidden : {"lemon1T1", "lemon3T1"}) {
		EXPECT_FALSE(continued.node(hidden)["visible"].get<bool>()) << hidden;
	}
	EXPECT_TRUE(continued.node("lemon2T1")["visible"].get<bool>());
	const Json &tree = continued.node("lemonTree1");
	// A position is the node's centre, so half the height is added to the ground line at 0.02 *
	// 720 = 14.4.
	EXPECT_NEAR(y(tree["position"]), 0.02 * 720 + y(tree["size"]) / 2, 0.01) << "a bought tree stands on the ground";
	EXPECT_FALSE(continued.node("buyLemonTree1")["visible"].get<bool>());
	// The degree sign is written as its two UTF-8 bytes. The F stands in a literal of its own
	// because it is a hex digit, and joined on it would be read as part of the \xB0 escape.
	EXPECT_EQ(continued.node("temperatureLabel")["text"],
			std::to_string(played.state()["temperature"].get<int>()) + "\xC2\xB0" "F");
	EXPECT_EQ(continued.node("flyerDaysLabel")["text"], "4 days left");
}

TEST_F(SaveTest, AReputationOf999IsSavedAs999AndComesBackAs999) {
	const Dump first = run("set reputation int 999\n"
						   "set day int 3\n"
						   "set recipeLemon int 6\n"
						   "scene game-continue\n"
						   "wait 70\n");
	EXPECT_EQ(first.number("reputation"), 999);
	EXPECT_EQ(first.node("reputationLabel")["text"], "999");
	// The bar is full at 1000, so 999 shows as 99.9 percent.
	EXPECT_NEAR(first.node("ReputationBar")["percent"].get<double>(), 99.9, 1e-4);
	EXPECT_EQ(store()["reputation"], Json::parse(R"({"type": "int", "value": 999})"));
	// This script sets nothing, so 999 can only come from the save of the run before.
	EXPECT_EQ(run("scene game-continue\n").number("reputation"), 999);
}

TEST_F(SaveTest, StoredMoneyIsHeldToWhatPlayMakesAndNotANumberReadsAsANewGames) {
	struct Case {
		const char *stored;
		long long money;
		const char *shown;
	};
	// In order: above the range becomes INT_MAX, below it becomes 0, not a number becomes a new
	// game's 4000, a fraction of a cent is dropped, and an int entry is taken as well as a double.
	const Case cases[] = {{R"({"type": "double", "value": 1e300})", INT_MAX, "$21474836.47"},
			{R"({"type": "double", "value": -1e300})", 0, "$0.00"},
			{R"({"type": "double", "value": "nan"})", 4000, "$40.00"},
			{R"({"type": "double", "value": 1234.99})", 1234, "$12.34"},
			{R"({"type": "int", "value": 950})", 950, "$9.50"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored);
		// Replaces the whole store, so a case does not inherit what the run before it left.
		write(file("data/store.json"), std::string(R"({"moneyCents": )") + c.stored + "}");
		const Dump dump = run("scene game-continue\n");
		EXPECT_EQ(dump.number("moneyCents"), double(c.money));
		EXPECT_EQ(dump.node("moneyLabel")["text"], c.shown);
	}
}

TEST_F(SaveTest, IceMinedInTheLastHalfSecondOfADayIsSavedWithThatDay) {
	// The mountain tapped every frame from before the time is up until the day has ended: every
	// tap the save counts as spent is in the save as its ten ice, the last ones still flying then.
	std::string script = "set numberOfIceHitsLeft int 1000\n"
						 "scene game-continue\n"
						 "wait 59\n";
	// These 480 single frames carry on from second 59 past the end of the day. Taps that come
	// after the day has ended must not be counted as spent.
	for (int frame = 0; frame < 8 * 60; ++frame) {
		script += "tap iceMine\n"
				  "frames 1\n";
	}
	const Dump played = run(script);
	ASSERT_TRUE(played.number("isDayOver"));
	const int hitsLeft = store()["numberOfIceHitsLeft"]["value"];
	EXPECT_LT(hitsLeft, 1000 - 60) << "the mountain was tapped through the day's last second";
	// Ten ice for each hit spent: with 900 hits left, 100 were spent and 1000 ice must be stored.
	// Ice still in flight at the save would make the stored figure fall short.
	EXPECT_EQ(store()["numIce"]["value"], 10 * (1000 - hitsLeft));
}

TEST_F(SaveTest, ANewGameWritesNothingUntilItsFirstDayEnds) {
	const std::string earlier = R"({"ExistingGame": {"type": "int", "value": 1}, "day": {"type": "int", "value": 7}})";
	write(file("data/store.json"), earlier);
	// The taps change the running game, and 20 seconds stop short of the day's end. The dump is
	// not needed, since only the store is checked.
	run("scene game-new\n"
		"tap buyLowIce\n"
		"tap iceMine\n"
		"wait 20\n");
	EXPECT_EQ(store()["day"]["value"], 7);
	EXPECT_EQ(store()["ExistingGame"]["value"], 1) << "leaving day 1 of a new game still lets the old one continue";
	// Just the two planted keys remain, so the new game added none of its own.
	EXPECT_EQ(store().size(), 2u);
}

} // namespace
