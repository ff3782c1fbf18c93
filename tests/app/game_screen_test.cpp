// The game screen as built: every HUD and area node where the layout's fractions put it, at three
// screen sizes; the stock column and the advertising columns following the state; the asset
// folders chosen by the screen's height.
#include "game_dump.h"
#include "run_game.h"
#include "screen_sizes.h"

#include <array>
#include <cmath>

using namespace zest::testing;

namespace {

class GameScreenTest : public GameRunTest {
protected:
	Dump dumpAfter(const std::string &p_script, const std::string &p_size) {
		const GameRun run = runScript(p_script + "dump dump.json\n", "--seed 1 --size " + p_size);
		EXPECT_EQ(run.status, 0) << run.errors;
		return Dump::fromFile(file("dump.json").string());
	}
};

constexpr double kTolerance = 0.01;

#define EXPECT_AT(p_node, p_x, p_y)                                                                                    \
	do {                                                                                                               \
		EXPECT_NEAR(x((p_node)["position"]), (p_x), kTolerance) << (p_node)["name"];                                   \
		EXPECT_NEAR(y((p_node)["position"]), (p_y), kTolerance) << (p_node)["name"];                                   \
	} while (0)

double width(const Json &p_node) { return x(p_node["size"]); }
double height(const Json &p_node) { return y(p_node["size"]); }

TEST_F(GameScreenTest, EveryNodeSitsWhereTheFractionsOfTheScreenPutIt) {
	for (auto [w, h] : {std::pair{1280.0, 720.0}, {1920.0, 1080.0}, {480.0, 320.0}}) {
		SCOPED_TRACE(testing::Message() << w << "x" << h);
		const Dump dump = dumpAfter("scene game-new\n", std::to_string(int(w)) + "x" + std::to_string(int(h)));
		EXPECT_EQ(dump.sceneNumber(), 2);
		EXPECT_EQ(dump.screen()["tag"], 1);
		EXPECT_EQ(dump.number("currentArea"), 2) << "the ice area is on screen";

		// HUD.
		EXPECT_AT(dump.node("moneyLabel"), 0.5 * w, 0.92 * h);
		EXPECT_EQ(dump.node("moneyLabel")["text"], "$40.00");
		const Json &gear = dump.node("option");
		EXPECT_AT(gear, 0.08 * w, 0.9 * h);
		EXPECT_NEAR(width(gear), 0.08 * w, kTolerance);
		const Json &lemonIcon = dump.node("lemonIcon");
		EXPECT_AT(lemonIcon, 0.71 * w, 0.91 * h);
		EXPECT_NEAR(height(lemonIcon), h / 16, kTolerance);
		EXPECT_AT(dump.node("iceIcon"), 0.71 * w, 0.81 * h);
		EXPECT_AT(dump.node("lemonsLabel"), 0.71 * w + width(lemonIcon) / 2 + h / 40, 0.91 * h);
		EXPECT_AT(dump.node("temperatureLabel"), 0.08 * w, 0.77 * h);
		const Json &timeBar = dump.node("TimeBar");
		EXPECT_AT(timeBar, 0.5 * w, 0.7 * h);
		EXPECT_NEAR(width(timeBar), 0.75 * w, kTolerance);
		EXPECT_EQ(timeBar["rotation"], 180);
		const Json &timeOutline = dump.node("timeBarOutline");
		EXPECT_EQ(timeOutline["position"], timeBar["position"]);
		EXPECT_EQ(timeOutline["scale"], timeBar["scale"]);
		const Json &reputationBar = dump.node("ReputationBar");
		EXPECT_AT(reputationBar, 0.5 * w, 0.82 * h);
		EXPECT_NEAR(width(reputationBar), 0.17 * w, kTolerance);
		EXPECT_NEAR(height(reputationBar), 0.075 * h, kTolerance);
		const Json &reputationOutline = dump.node("reputationBarOutline");
		EXPECT_NEAR(width(reputationOutline), width(reputationBar), kTolerance);
		EXPECT_NEAR(height(reputationOutline), height(reputationBar), kTolerance);
		const Json &reputation = dump.node("reputationLabel");
		EXPECT_EQ(reputation["text"], "0");
		EXPECT_AT(reputation, 0.5 * w - width(reputationOutline) / 2 - w / 320 - x(reputation["content"]) / 2, 0.82 * h);
		const Json &maximum = dump.node("reputationMaxLabel");
		EXPECT_AT(maximum, 0.5 * w + width(reputationOutline) / 2 + w / 320 + x(maximum["content"]) / 2, 0.82 * h);
		for (auto [name, fx, fy] : {std::tuple{"stand", 0.28, 0.926}, {"ice", 0.2, 0.926}, {"lemon", 0.2, 0.794},
					 {"manage", 0.28, 0.794}}) {
			EXPECT_AT(dump.node(name), fx * w, fy * h);
			EXPECT_NEAR(width(dump.node(name)), 0.07 * w, kTolerance) << name;
		}

		// Stand area, one screen to the right.
		const Json &standFloor = dump.node("standFloor");
		const double floorHeight = height(standFloor);
		EXPECT_AT(standFloor, 1.5 * w, floorHeight / 2);
		EXPECT_NEAR(width(standFloor), w, kTolerance);
		const double underTimeBar = 0.7 * h - height(timeOutline) / 2 - floorHeight;
		const Json &stand = dump.node("lemonadeMenu");
		EXPECT_EQ(stand["anchor"], Json::parse("[0.5, 0]"));
		EXPECT_AT(stand, 1.5 * w, floorHeight * 0.95);
		EXPECT_NEAR(height(stand), underTimeBar * 0.98, kTolerance);
		EXPECT_NEAR(x(stand["world"]), 1.5 * w, kTolerance);
		const Json &jar = dump.node("lemonadeBar");
		EXPECT_EQ(jar["rotation"], 270);
		EXPECT_NEAR(width(jar), height(stand) * 0.5, kTolerance);
		EXPECT_AT(jar, 1.5 * w - width(stand) * 0.51 - width(jar) * 0.5, floorHeight * 0.95 + height(stand) * 0.5);

		// Ice area, on screen.
		const double iceFloor = height(dump.node("iceFloor"));
		const Json &mountain = dump.node("iceMine");
		EXPECT_AT(mountain, 0.8 * w, iceFloor);
		EXPECT_NEAR(height(mountain), (0.7 * h - height(timeOutline) / 2 - iceFloor) * 0.98, kTolerance);
		EXPECT_AT(dump.node("penguin"), 0.55 * w, iceFloor * 0.98);
		EXPECT_NEAR(height(dump.node("penguin")), 0.35 * h, kTolerance);
		const Json &highIce = dump.node("buyHighIce");
		EXPECT_EQ(highIce["text"], "$10.00");
		EXPECT_AT(highIce, 7 * w / 24 * 0.4 + 7 * w / 24 * 0.3 + width(highIce) / 2, 0.55 * h);
		EXPECT_AT(dump.node("buyLowIce"), x(highIce["position"]), 0.38 * h);
		EXPECT_AT(dump.node("hitsLeftLabel"), 0.8 * w, iceFloor + height(mountain) * 0.11);

		// Lemon area: trees not bought yet are parked above the screen, their buy buttons shown.
		for (auto [k, c] : {std::pair{1, 0.175}, {2, 0.5}, {3, 0.825}}) {
			const std::string number = std::to_string(k);
			const Json &tree = dump.node("lemonTree" + number);
			EXPECT_AT(tree, c * w - w, 2 * h);
			const Json &buy = dump.node("buyLemonTree" + number);
			EXPECT_TRUE(buy["visible"].get<bool>());
			EXPECT_AT(buy, c * w - w, 0.4 * h);
			EXPECT_NEAR(width(buy), 0.3 * w, kTolerance);
			EXPECT_EQ(tree["children"].size(), 5u);
		}
		const Json &tree2 = dump.node("lemonTree2");
		const double treeScale = x(tree2["scale"]);
		const Json &lemon = dump.node("lemon3T2");
		EXPECT_AT(lemon, width(tree2) * 0.54 / treeScale, height(tree2) * 0.86 / treeScale);
		EXPECT_EQ(lemon["rotation"], -75);
		EXPECT_EQ(lemon["tag"], 1);
		EXPECT_NEAR(width(lemon), width(tree2) / 4.5, kTolerance);

		// Management area.
		const double managerFloor = height(dump.node("managerFloor"));
		EXPECT_AT(dump.node("ad"), 0.5 * w - 2 * w, managerFloor * 0.85);
		EXPECT_AT(dump.node("item"), 0.18 * w - 2 * w, managerFloor * 0.75);
		EXPECT_AT(dump.node("fountain"), 0.82 * w - 2 * w, managerFloor * 0.6);

		// Panels: hidden, above everything, each at its own z-order.
		for (auto [name, z] : {std::pair{"waterTreePopUp", 998}, {"adPopUp", 997}, {"itemPopUp", 996},
					 {"fountainPopUp", 995}, {"lemonadeMenuPopUp", 994}, {"optionsPopUp", 993}, {"dayOverPopUp", 992},
					 {"quitPopUp", 999}}) {
			EXPECT_FALSE(dump.node(name)["visible"].get<bool>()) << name;
			EXPECT_EQ(dump.node(name)["z"], z) << name;
		}
	}
}

TEST_F(GameScreenTest, TheSugarAndCupColumnFollowsTheLongerFirstColumnText) {
	struct Case {
		int lemons, ice;
		const char *longer;
	};
	for (const Case &c : {Case{100, 5, "lemonsLabel"}, Case{100, 1000, "iceLabel"}, Case{10, 10, "lemonsLabel"}}) {
		SCOPED_TRACE(testing::Message() << c.lemons << " lemons, " << c.ice << " ice");
		const Dump dump = dumpAfter("set numLemons int " + std::to_string(c.lemons) + "\nset numIce int " +
						std::to_string(c.ice) + "\nscene game-continue\n",
				"1280x720");
		const double h = 720;
		const Json &longer = dump.node(c.longer);
		const double column = x(longer["position"]) + double(longer["text"].get<std::string>().size()) * h / 40;
		const Json &sugar = dump.node("sugarIcon");
		const Json &cup = dump.node("cupIcon");
		const Json &leader = std::string(c.longer) == "lemonsLabel" ? sugar : cup;
		EXPECT_NEAR(x(sugar["position"]), column + width(leader) / 2, kTolerance);
		EXPECT_NEAR(x(cup["position"]), x(sugar["position"]), kTolerance);
		EXPECT_NEAR(y(sugar["position"]), 0.91 * h, kTolerance);
		EXPECT_NEAR(y(cup["position"]), 0.81 * h, kTolerance);
		EXPECT_NEAR(x(dump.node("sugarLabel")["position"]), x(sugar["position"]) + width(sugar) / 2 + h / 40, kTolerance);
	}
	// Picking lemons during play lengthens the lemon text, and the column moves with it.
	const Dump before = dumpAfter("set numLemons int 95\nset isTree1Purchased bool true\nscene game-continue\n", "1280x720");
	const Dump after = dumpAfter("set numLemons int 95\nset isTree1Purchased bool true\nset lemon1T1 bool true\nscene game-continue\n"
								 "tap lemon\nwait 0.4\ntap lemon1T1\n",
			"1280x720");
	EXPECT_EQ(after.node("lemonsLabel")["text"], "105");
	// One character more moves the lemon text's centre by h/40, and the column by as much again.
	EXPECT_NEAR(x(after.node("sugarIcon")["position"]) - x(before.node("sugarIcon")["position"]), 2 * 720.0 / 40,
			kTolerance);
}

TEST_F(GameScreenTest, StockCountsOfAnyLengthStayInsideTheFrameInTheirOrder) {
	struct Case {
		const char *size;
		int lemons, ice, sugar, cups;
		bool asTheRuleHasIt; // at its full size, where the column rule puts it
	};
	const Case cases[] = {
			{"1280x720", 9999, 9999, 9999, 9999, true},
			{"1280x720", 5, 5, 99999, 1000000, false},
			{"480x320", 5, 5, 99999, 1000000, false},
			{"1280x720", 1000000, 12, 99999, 1000000, false},
			{"480x320", 2147483647, 2147483647, 2147483647, 2147483647, false},
			{"480x320", 1, 1, 1, 1, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.size << ": " << c.lemons << " " << c.ice << " " << c.sugar << " " << c.cups);
		const Dump dump = dumpAfter("set numLemons int " + std::to_string(c.lemons) + "\nset numIce int " +
						std::to_string(c.ice) + "\nset numSugar int " + std::to_string(c.sugar) + "\nset numCups int " +
						std::to_string(c.cups) + "\nscene game-continue\n",
				c.size);
		const double w = x(dump.root["visibleSize"]);
		const double h = y(dump.root["visibleSize"]);
		auto left = [](const Json &p_node) { return x(p_node["position"]) - width(p_node) / 2; };
		auto right = [](const Json &p_node) { return x(p_node["position"]) + width(p_node) / 2; };
		// Each row, left to right: icon, text, icon, text, and the frame's edge.
		for (auto row : {std::array<const char *, 4>{"lemonIcon", "lemonsLabel", "sugarIcon", "sugarLabel"},
					 std::array<const char *, 4>{"iceIcon", "iceLabel", "cupIcon", "cupsLabel"}}) {
			for (size_t i = 0; i + 1 < row.size(); ++i) {
				EXPECT_LE(right(dump.node(row[i])), left(dump.node(row[i + 1]))) << row[i] << " runs into " << row[i + 1];
			}
			EXPECT_LE(right(dump.node(row[3])), w) << row[3] << " passes the frame's right edge";
		}
		if (c.asTheRuleHasIt) {
			for (const char *text : {"lemonsLabel", "iceLabel", "sugarLabel", "cupsLabel"}) {
				EXPECT_EQ(dump.node(text)["scale"], Json::parse("[1, 1]")) << text;
			}
			const Json &sugar = dump.node("sugarIcon");
			const Json &lemons = dump.node("lemonsLabel");
			const Json &cup = dump.node("cupIcon");
			const double step = double(lemons["text"].get<std::string>().size()) * h / 40;
			EXPECT_NEAR(x(lemons["position"]), 0.71 * w + width(dump.node("lemonIcon")) / 2 + step, kTolerance);
			EXPECT_NEAR(x(sugar["position"]), x(lemons["position"]) + step + width(sugar) / 2, kTolerance);
			EXPECT_NEAR(x(dump.node("cupsLabel")["position"]), x(cup["position"]) + width(cup) / 2 + step, kTolerance);
		}
	}
}

TEST_F(GameScreenTest, TheRecipePanelsPriceRowLiesInsideThePanelsFrameAtEverySize) {
	for (const char *size : kScreenSizes) {
		SCOPED_TRACE(size);
		const Dump dump = dumpAfter("scene game-new\ntap stand\nwait 0.4\ntap lemonadeMenu\nwait 0.5\n", size);
		const Json &picture = dump.node("lemonadeMenuPopUp")["children"][0];
		ASSERT_EQ(picture["image"], "PopUp2.png");
		// The picture's dark border is 26 of its 800 units high at the bottom, shadow included.
		const double inner = y(picture["position"]) - height(picture) / 2 + height(picture) * 26 / 800;
		for (const char *name : {"minusCost", "plusCost", "priceLabel"}) {
			const Json &node = dump.node(name);
			EXPECT_GE(y(node["position"]) - height(node) / 2, inner - 0.5) << name << " hangs over the frame";
		}
		EXPECT_EQ(y(dump.node("minusCost")["position"]), y(dump.node("priceLabel")["position"])) << "one row";
	}
}

TEST_F(GameScreenTest, EachAdvertisingColumnShowsItsPriceOrItsDaysLeft) {
	const Dump dump = dumpAfter("set daysOfAd2 int 3\nscene game-continue\n", "1280x720");
	EXPECT_FALSE(dump.node("internet")["visible"].get<bool>());
	EXPECT_TRUE(dump.node("internetDaysLabel")["visible"].get<bool>());
	EXPECT_EQ(dump.node("internetDaysLabel")["text"], "3 days left");
	EXPECT_TRUE(dump.node("flyer")["visible"].get<bool>());
	EXPECT_FALSE(dump.node("flyerDaysLabel")["visible"].get<bool>());
	EXPECT_EQ(dump.node("internetDaysLabel")["position"], dump.node("internet")["position"]);
}

TEST_F(GameScreenTest, TheAssetFoldersFollowTheScreensHeightWithStrictBounds) {
	struct Case {
		const char *size;
		const char *first;
		bool large;
	};
	for (const Case &c : {Case{"1024x768", "Medium", false}, Case{"1366x769", "Large", true}, Case{"480x320", "Small", false},
				 Case{"480x321", "Medium", false}}) {
		SCOPED_TRACE(c.size);
		const Dump dump = dumpAfter("scene game-new\n", c.size);
		EXPECT_EQ(dump.root["searchPaths"][0], c.first);
		EXPECT_EQ(dump.root["searchPaths"].size(), 5u);
		EXPECT_EQ(dump.root["searchPaths"][3], "fonts");
		EXPECT_EQ(dump.root["searchPaths"][4], "Audio");
		EXPECT_EQ(dump.state()["isLargeScreen"].get<bool>(), c.large);
	}
}

} // namespace
