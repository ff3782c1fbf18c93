// The game at every window shape: 16:9 and 3:2 as the layout was made for, and 4:3, 21:9 and
// portrait through the stage. Every pop-up keeps its nodes on its picture, the HUD keeps to the
// stage, and every lemon is picked where it shows.
#include "pop_ups.h"
#include "screen_boxes.h"
#include "screen_sizes.h"
#include "screenshot.h"
#include "scripted.h"
#include "ui/button_names.h"

using namespace zest::testing;

namespace {

// The parameter is a window size such as "1280x720", and each test below runs once for each entry
// of kScreenSizes.
class ScreenShapesTest : public ScriptedTest, public ::testing::WithParamInterface<const char *> {
protected:
	// These options replace play's defaults as a whole, so the seed has to be given along with the
	// size. A failed run is recorded inside play, whose ASSERT leaves only play, and the calling
	// test goes on to read its dumps.
	void playAtSize(const std::string &p_script) { play(p_script, std::string("--seed 7 --size ") + GetParam()); }
};

// Checks that every visible node of p_panel, up in p_dump, lies on the panel's picture.
void expectInsideItsPicture(const Dump &p_dump, const std::string &p_panel) {
	Placement placement;
	const Json *panel = findPlaced(p_dump.root["scene"], p_panel, &placement);
	ASSERT_TRUE(panel && (*panel)["visible"].get<bool>()) << p_panel << " is not up";
	// A panel still growing would have its nodes measured at a passing size. The frame below also
	// relies on this, as its placement leaves out the panel's own scale.
	ASSERT_NEAR(x((*panel)["scale"]), 1, 1e-6) << p_panel << " has not finished growing";
	// The background picture has to stay the panel's first child. The image check catches a change
	// in that order.
	const Json &picture = (*panel)["children"][0];
	ASSERT_EQ(picture["image"], "PopUp2.png");
	const Box frame = boxOf(picture, placement);
	int checked = 0;
	forEachNode(*panel, [&](const Json &p_node, const Placement &p_placement, const Box &p_box) {
		// The visitor gets references into the dump itself, so comparing addresses tells the panel
		// and its picture from the rest. The placement speaks for the ancestors only, hence the
		// separate look at the node's own visibility.
		if (&p_node == panel || &p_node == &picture || !p_placement.shown || !p_node["visible"].get<bool>()) {
			return;
		}
		++checked;
		EXPECT_TRUE(p_box.within(frame, 1)) << p_panel << ": " << nameOf(p_node) << " at " << describe(p_box)
											<< " is not on the picture at " << describe(frame);
	});
	// Without a least count, a panel whose nodes were all hidden would pass with nothing checked.
	EXPECT_GE(checked, 3) << p_panel;
}

TEST_P(ScreenShapesTest, EveryVisibleNodeOfEveryPopUpLiesOnItsPicture) {
	for (const PopUp &popUp : kGamePopUps) {
		SCOPED_TRACE(popUp.panel);
		playAtSize(stockedGame() + popUp.open + "dump up\n");
		expectInsideItsPicture(dump("up"), popUp.panel);
	}
	// These pop-ups open without the stocked game in front: their open text is the whole script up
	// to the dump.
	for (const PopUp &popUp : kOtherPopUps) {
		SCOPED_TRACE(popUp.open);
		playAtSize(std::string(popUp.open) + "dump up\n");
		expectInsideItsPicture(dump("up"), popUp.panel);
	}
}

TEST_P(ScreenShapesTest, EveryHudNodeLiesInsideTheStage) {
	// Large figures make long texts, which are the likeliest to run off the stage. The money is
	// INT_MAX cents, shown as $21474836.47.
	const char *const stock = "set moneyCents int 2147483647\n"
							  "set numLemons int 99999\n"
							  "set numIce int 12\n"
							  "set numSugar int 99999\n"
							  "set numCups int 1000000\n"
							  "set reputation int 1000\n"
							  "set temperature int 104\n";
	for (const char *screen : {"scene game-continue\n", "scene tutorial\n"}) {
		SCOPED_TRACE(screen);
		playAtSize(std::string(stock) + screen + "wait 1\n"
				"dump shown\n");
		const Dump shown = dump("shown");
		const Box stage = stageOf(shown);
		Placement placement;
		const Json *hud = findPlaced(shown.root["scene"], "hudLayer", &placement);
		ASSERT_TRUE(hud);
		int checked = 0;
		forEachNode(*hud, [&](const Json &p_node, const Placement &p_placement, const Box &p_box) {
			if (&p_node == hud || !p_placement.shown || !p_node["visible"].get<bool>()) {
				return;
			}
			++checked;
			EXPECT_TRUE(p_box.within(stage, 1)) << nameOf(p_node) << " at " << describe(p_box) << " leaves the stage at "
												<< describe(stage);
		});
		EXPECT_GE(checked, 20);
	}
}

TEST_P(ScreenShapesTest, EachOfTheFifteenLemonsIsPickedByATapWhereItShows) {
	std::string game = "set moneyCents int 100000\n";
	for (int k = 1; k <= 3; ++k) {
		game += "set isTree" + std::to_string(k) + "Purchased bool true\n";
		for (int i = 1; i <= 5; ++i) {
			game += "set lemon" + std::to_string(i) + "T" + std::to_string(k) + " bool true\n";
		}
	}
	game += "scene game-continue\n"
			"tap lemon\n"
			"wait 0.5\n";
	// A first run only finds out where the lemons hang. The second repeats the same script with
	// the same seed and size, so the places still hold when the taps are made.
	playAtSize(game + "dump trees\n");
	const Dump trees = dump("trees");
	const auto &lemons = zest::buttons::kLemons;
	std::string taps;
	// Each tap gets one frame to take effect and a dump of its own, so a tap that picks the wrong
	// lemon shows at that very step.
	for (int n = 0; n < 15; ++n) {
		const Json &lemon = trees.node(lemons[n]);
		taps += "tap " + std::to_string(x(lemon["world"])) + " " + std::to_string(y(lemon["world"])) + "\n"
				"frames 1\n"
				"dump picked" +
				std::to_string(n) + "\n";
	}
	playAtSize(game + taps);
	for (int n = 0; n < 15; ++n) {
		SCOPED_TRACE(lemons[n]);
		const Dump picked = dump("picked" + std::to_string(n));
		// A lemon on the tree counts as ten: after the third tap, n = 2, there are 30, and lemons
		// 3 to 14 of the list are still visible.
		EXPECT_EQ(picked.number("numLemons"), 10 * (n + 1));
		for (int m = 0; m < 15; ++m) {
			EXPECT_EQ(picked.node(lemons[m])["visible"].get<bool>(), m > n) << lemons[m];
		}
	}
}

// The stage's outermost columns in each area, between the area's floor and the HUD's time bar,
// show the sky wherever none of the area's own pictures or texts lie: nothing of the area
// beside it, which the strip holds just past the edge, leaks in.
TEST_P(ScreenShapesTest, NoAreaShowsTheArtOfTheAreaBesideIt) {
	// The layer's name also names its screenshot and its dump, so each area's files stay apart
	// within the one run.
	struct Area {
		const char *button, *layer;
	};
	const Area areas[] = {{"ice", "iceLayer"}, {"lemon", "lemonLayer"}, {"manage", "manageLayer"}, {"stand", "standLayer"}};
	std::string script = stockedGame();
	for (const Area &area : areas) {
		script += std::string("tap ") + area.button + "\n"
				"wait 1\n"
				"screenshot " + area.layer + ".png\n" +
				"dump " + area.layer + "\n";
	}
	playAtSize(script);
	for (const Area &area : areas) {
		SCOPED_TRACE(area.layer);
		const Dump shown = dump(area.layer);
		const Picture picture = Picture::read(file(std::string(area.layer) + ".png").string());
		// A picture that could not be read has no pixels, and at() would index an empty vector.
		ASSERT_GT(picture.width, 0);
		const Box stage = stageOf(shown);
		std::vector<Box> own;
		// Starts at the stage's bottom, so an area with no visible node named "...Floor" is
		// scanned from there.
		double floorTop = stage.bottom;
		Placement placement;
		const Json *layer = findPlaced(shown.root["scene"], area.layer, &placement);
		ASSERT_TRUE(layer);
		forEachNode(*layer, [&](const Json &p_node, const Placement &p_placement, const Box &p_box) {
			// Nodes with neither image nor text draw nothing of their own here. Counting their
			// boxes as covered could hide the very columns to be checked.
			if (p_placement.shown && p_node["visible"].get<bool>() && (p_node.contains("image") || p_node.contains("text"))) {
				own.push_back(p_box.grown(2));
				if (p_node.value("name", "").ends_with("Floor")) {
					floorTop = std::max(floorTop, p_box.top);
				}
			}
		});
		Placement barPlacement;
		const Json *bar = findPlaced(shown.root["scene"], "timeBarOutline", &barPlacement);
		ASSERT_TRUE(bar);
		const double barBottom = boxOf(*bar, barPlacement).bottom;
		int checked = 0, leaked = 0;
		// Half a point inside each edge: for a stage from 0 to 1280 the columns read are pixels 0
		// and 1279.
		for (const double column : {stage.left + 0.5, stage.right - 0.5}) {
			// Within this loop y is a height and hides the function y() that reads a JSON pair.
			for (double y = floorTop + 2.5; y < barBottom - 2; y += 1) {
				if (std::any_of(own.begin(), own.end(), [&](const Box &p_box) { return p_box.contains(column, y); })) {
					continue;
				}
				// The sky: its top colour at the stage's top edge, its bottom colour at the bottom.
				const double t = (y - stage.bottom) / stage.height();
				const uint8_t sky[3] = {uint8_t(std::lround(139 + (203 - 139) * t)),
						uint8_t(std::lround(222 + (254 - 222) * t)), 255};
				++checked;
				// A pixel counts as leaked when its red, green or blue is more than 8 away from
				// the sky, which leaves room for small rounding differences.
				leaked += Picture::difference(picture.at(int(column), int(y)), sky) > 8;
			}
		}
		// If the area's own boxes covered both columns, no leak could be found and the next check
		// would mean nothing.
		EXPECT_GT(checked, 0);
		EXPECT_EQ(leaked, 0) << "pixels of another area's art at the stage's edges";
	}
}

// gtest allows only letters, digits and underscores in these names and wants them unique, so a
// size added to the list has to keep to that.
INSTANTIATE_TEST_SUITE_P(EveryShape, ScreenShapesTest, ::testing::ValuesIn(kScreenSizes), sizeName);

} // namespace
