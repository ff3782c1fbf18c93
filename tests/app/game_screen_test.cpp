// The game screen as the player sees it at every window shape: in each area every button takes a
// tap where it shows, every text and price lies on screen, no text or button runs into another
// and nothing of the areas into the HUD; a few places that are fixed fractions of the screen; the
// stock column and the advertising columns following the state; the asset folders chosen by the
// screen's height.
#include "game_dump.h"
#include "run_game.h"
#include "screen_boxes.h"
#include "screen_sizes.h"
#include "scripted.h"

#include <array>
#include <cmath>
#include <memory>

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

// Each area on screen in turn, in a game with two trees bought and full of lemons and every count
// as long as it gets.
class GameScreenLayoutTest : public ScriptedTest, public ::testing::WithParamInterface<const char *> {
protected:
	static constexpr const char *kAreas[4] = {"ice", "stand", "lemon", "manage"};

	void SetUp() override {
		ScriptedTest::SetUp();
		std::string script = "set moneyCents int 2147483647\n"
							 "set numLemons int 2147483647\n"
							 "set numIce int 2147483647\n"
							 "set numSugar int 2147483647\n"
							 "set numCups int 2147483647\n"
							 "set numberOfIceHitsLeft int 99999\n"
							 "set reputation int 1000\n"
							 "set temperature int 104\n";
		for (int k = 1; k <= 2; ++k) {
			script += "set isTree" + std::to_string(k) + "Purchased bool true\n";
			for (int i = 1; i <= 5; ++i) {
				script += "set lemon" + std::to_string(i) + "T" + std::to_string(k) + " bool true\n";
			}
		}
		script += "scene game-continue\n";
		for (const char *area : kAreas) {
			script += std::string("tap ") + area + "\n" +
					"wait 0.5\n"
					"dump " + area + "\n";
		}
		play(script, std::string("--seed 7 --size ") + GetParam());
	}

	struct Shown {
		std::shared_ptr<const Dump> dump; // what the nodes point into
		Box stage;
		std::vector<Placed> nodes; // drawn and at least partly on the stage, in drawing order
		std::string areaLayer;
		std::vector<Placed> all;   // every node, in drawing order
	};
	Shown shown(const char *p_area) const {
		auto area = std::make_shared<const Dump>(dump(p_area));
		Shown result{area, stageOf(*area), {}, std::string(p_area) + "Layer", {}};
		inDrawingOrder(area->root["scene"], result.all);
		for (const Placed &placed : result.all) {
			const Box &box = placed.box;
			const Box &stage = result.stage;
			if (placed.shown() && box.right > stage.left && box.left < stage.right && box.top > stage.bottom &&
					box.bottom < stage.top) {
				result.nodes.push_back(placed);
			}
		}
		return result;
	}
	// Whether p_inner lies below p_outer in the tree.
	static bool isBelow(const Placed &p_inner, const Placed &p_outer) {
		bool found = false;
		forEachNode(*p_outer.node, [&](const Json &p_node, const Placement &, const Box &) {
			found = found || (&p_node == p_inner.node && p_inner.node != p_outer.node);
		});
		return found;
	}
	static bool isA(const Placed &p_placed, const char *p_type) { return (*p_placed.node)["type"] == p_type; }
	static bool overlap(const Box &p_a, const Box &p_b) {
		// Touching edges and rounding are not running into each other.
		const double slack = 0.5;
		return p_a.left < p_b.right - slack && p_b.left < p_a.right - slack && p_a.bottom < p_b.top - slack &&
				p_b.bottom < p_a.top - slack;
	}
	Dump dump(const std::string &p_name) const { return ScriptedTest::dump(p_name); }
	// The nodes of one layer.
	std::vector<const Placed *> of(const Shown &p_shown, const std::string &p_layer) const {
		std::vector<const Placed *> found;
		// A layer's own box need not be on screen: an area's layer spans the strip's first screen.
		const Placed *layer = nullptr;
		for (const Placed &placed : p_shown.all) {
			if (placed.name() == p_layer) {
				layer = &placed;
			}
		}
		EXPECT_TRUE(layer) << "no " << p_layer;
		for (const Placed &placed : p_shown.nodes) {
			if (layer && isBelow(placed, *layer)) {
				found.push_back(&placed);
			}
		}
		return found;
	}
};

TEST_P(GameScreenLayoutTest, InEachAreaEveryButtonTakesATapWhereItShowsAndEveryTextLiesOnScreen) {
	for (const char *area : kAreas) {
		SCOPED_TRACE(area);
		const Shown screen = shown(area);
		int buttons = 0;
		for (const Placed &button : screen.nodes) {
			if (!isA(button, "Button") || button.name().empty()) {
				continue;
			}
			const double cx = x((*button.node)["world"]);
			const double cy = y((*button.node)["world"]);
			if (!screen.stage.contains(cx, cy)) {
				continue; // the area beside, just past the edge
			}
			// A touch goes to the topmost button under it: the last drawn.
			const Placed *top = nullptr;
			for (const Placed &other : screen.nodes) {
				if (isA(other, "Button") && covers(*other.node, other.placement, cx, cy)) {
					top = &other;
				}
			}
			++buttons;
			EXPECT_EQ(top, &button) << button.name() << " lies under " << (top ? nameOf(*top->node) : "nothing");
		}
		EXPECT_GE(buttons, 6) << "the HUD's five and the area's own";
		for (const Placed *node : of(screen, screen.areaLayer)) {
			if (isA(*node, "Label") || (*node->node).contains("text")) {
				EXPECT_TRUE(node->box.within(screen.stage, 1))
						<< nameOf(*node->node) << " at " << describe(node->box) << " leaves the stage at " << describe(screen.stage);
			}
		}
	}
}

TEST_P(GameScreenLayoutTest, NoTextRunsIntoAnythingAndNothingOfTheAreasIntoTheHud) {
	auto pictured = [](const Placed *p_node) { return p_node->node->contains("image") || p_node->node->contains("text"); };
	for (const char *area : kAreas) {
		SCOPED_TRACE(area);
		const Shown screen = shown(area);
		std::vector<const Placed *> hud, areaNodes;
		for (const Placed *node : of(screen, "hudLayer")) {
			if (pictured(node)) {
				hud.push_back(node);
			}
		}
		for (const Placed *node : of(screen, screen.areaLayer)) {
			if (pictured(node)) {
				areaNodes.push_back(node);
			}
		}
		EXPECT_GE(hud.size(), 20u);
		EXPECT_GE(areaNodes.size(), 3u);
		for (const Placed *node : areaNodes) {
			for (const Placed *top : hud) {
				EXPECT_FALSE(overlap(node->box, top->box)) << nameOf(*node->node) << " runs into the HUD's " << nameOf(*top->node);
			}
		}
		// In the HUD only a bar and its outline lie on each other.
		for (size_t i = 0; i < hud.size(); ++i) {
			for (size_t j = i + 1; j < hud.size(); ++j) {
				const std::string a = hud[i]->name(), b = hud[j]->name();
				const bool barAndOutline = (a == "TimeBar" && b == "timeBarOutline") ||
						(a == "ReputationBar" && b == "reputationBarOutline");
				if (!barAndOutline) {
					EXPECT_FALSE(overlap(hud[i]->box, hud[j]->box)) << a << " runs into " << b;
				}
			}
		}
		// In the area a text lies on nothing but the picture it is written on: the taps left on the
		// mountain. Pictures may lie on each other (the penguin before the mountain, the clear edges
		// of the trees and of a price button beside one), and which button takes a tap is checked
		// above.
		for (const Placed *text : areaNodes) {
			if (!isA(*text, "Label")) {
				continue;
			}
			for (const Placed *other : areaNodes) {
				const bool meant = other == text || isBelow(*text, *other) || isBelow(*other, *text) ||
						(text->name() == "hitsLeftLabel" && other->name() == "iceMine");
				if (!meant) {
					EXPECT_FALSE(overlap(text->box, other->box)) << nameOf(*text->node) << " runs into " << nameOf(*other->node);
				}
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P(EveryShape, GameScreenLayoutTest, ::testing::ValuesIn(kScreenSizes), sizeName);

// Where a number is the point: the money in the middle, the day's time bar across three quarters
// of the screen, the gear in its corner, trees not bought parked above the screen with their
// prices below them and their lemons a share of their width, and the panels' places in the
// drawing order.
TEST_F(GameScreenTest, AFewPlacesAreTheFractionsOfTheScreenTheyWereDrawnFor) {
	for (auto [w, h] : {std::pair{1280.0, 720.0}, {1920.0, 1080.0}, {480.0, 320.0}, {3840.0, 2160.0}}) {
		SCOPED_TRACE(::testing::Message() << w << "x" << h);
		const Dump dump = dumpAfter("scene game-new\n", std::to_string(int(w)) + "x" + std::to_string(int(h)));
		EXPECT_EQ(dump.sceneNumber(), 2);
		EXPECT_EQ(dump.screen()["tag"], 1);
		EXPECT_EQ(dump.number("currentArea"), 2) << "the ice area is on screen";
		EXPECT_AT(dump.node("moneyLabel"), 0.5 * w, 0.92 * h);
		EXPECT_EQ(dump.node("moneyLabel")["text"], "$40.00");
		const Json &gear = dump.node("option");
		EXPECT_AT(gear, 0.08 * w, 0.9 * h);
		EXPECT_NEAR(width(gear), 0.08 * w, kTolerance);
		const Json &timeBar = dump.node("TimeBar");
		EXPECT_AT(timeBar, 0.5 * w, 0.7 * h);
		EXPECT_NEAR(width(timeBar), 0.75 * w, kTolerance);
		EXPECT_EQ(timeBar["rotation"], 180);
		for (auto [k, c] : {std::pair{1, 0.175}, {2, 0.5}, {3, 0.825}}) {
			const std::string number = std::to_string(k);
			const Json &tree = dump.node("lemonTree" + number);
			EXPECT_AT(tree, c * w - w, 2 * h);
			EXPECT_EQ(tree["children"].size(), 5u);
			// A lemon's size is in its tree's units, so on screen it is 1/4.5 of the tree's width
			// whatever the tree's scale.
			EXPECT_NEAR(width(dump.node("lemon2T" + number)) * x(tree["scale"]), width(tree) / 4.5, 0.05);
			const Json &buy = dump.node("buyLemonTree" + number);
			EXPECT_TRUE(buy["visible"].get<bool>());
			EXPECT_AT(buy, c * w - w, 0.4 * h);
		}
		EXPECT_EQ(dump.node("lemon3T2")["tag"], 1) << "what the lemons are told apart by";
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
		const Dump dump = dumpAfter("set numLemons int " + std::to_string(c.lemons) + "\n" +
						"set numIce int " + std::to_string(c.ice) + "\n" +
						"scene game-continue\n",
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
	const Dump before = dumpAfter("set numLemons int 95\n"
								  "set isTree1Purchased bool true\n"
								  "scene game-continue\n", "1280x720");
	const Dump after = dumpAfter("set numLemons int 95\n"
								 "set isTree1Purchased bool true\n"
								 "set lemon1T1 bool true\n"
								 "scene game-continue\n"
								 "tap lemon\n"
								 "wait 0.4\n"
								 "tap lemon1T1\n",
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
		const Dump dump = dumpAfter("set numLemons int " + std::to_string(c.lemons) + "\n" +
						"set numIce int " + std::to_string(c.ice) + "\n" +
						"set numSugar int " + std::to_string(c.sugar) + "\n" +
						"set numCups int " + std::to_string(c.cups) + "\n" +
						"scene game-continue\n",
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
		const Dump dump = dumpAfter("scene game-new\n"
									"tap stand\n"
									"wait 0.4\n"
									"tap lemonadeMenu\n"
									"wait 0.5\n", size);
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
	const Dump dump = dumpAfter("set daysOfAd2 int 3\n"
								"scene game-continue\n", "1280x720");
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
