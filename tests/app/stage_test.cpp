// The real game in windows of shapes its layouts were not made for: a stage of 3:2 to 16:9
// inside them holds the HUD, the margins around it show the screen's own background and
// nothing of the areas beside it, and taps find nodes where they show.
#include "screenshot.h"
#include "scripted.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

using namespace zest::testing;

namespace {

struct Shape {
	const char *size;
	double stageX, stageY, stageW, stageH;
	const char *pictures; // the size class, by the stage's height
};
const Shape kShapes[] = {
		{"1024x768", 0, 42, 1024, 683, "Medium"},
		{"2560x1080", 320, 0, 1920, 1080, "Large"},
		{"720x1280", 0, 400, 720, 480, "Medium"},
};

class StageTest : public ScriptedTest {
protected:
	void playAt(const Shape &p_shape, const std::string &p_script) {
		play(p_script, std::string("--seed 3 --size ") + p_shape.size);
	}
};

TEST_F(StageTest, TheStageIsInTheDumpPicksThePicturesAndHoldsTheHud) {
	for (const Shape &shape : kShapes) {
		SCOPED_TRACE(shape.size);
		playAt(shape, "scene game-new\n"
					  "dump game\n");
		const Dump game = dump("game");
		const Json &stage = game.root["stage"];
		EXPECT_EQ(stage["origin"], Json::array({shape.stageX, shape.stageY}));
		EXPECT_EQ(stage["size"], Json::array({shape.stageW, shape.stageH}));
		EXPECT_EQ(game.root["visibleSize"], stage["size"]) << "what the screens lay out in";
		EXPECT_EQ(game.root["searchPaths"][0], shape.pictures);
		EXPECT_EQ(game.root["frameSize"], Json::parse(std::string("[") + std::regex_replace(shape.size, std::regex("x"), ",") + "]"));
		int checked = 0;
		for (const Json &node : game.node("hudLayer")["children"]) {
			if (!node["visible"].get<bool>()) {
				continue;
			}
			// Quarter turns swap the sides; the HUD turns nothing else.
			const bool across = std::lround(node["rotation"].get<double>() / 90) % 2 != 0;
			const double halfW = (across ? y(node["size"]) : x(node["size"])) / 2;
			const double halfH = (across ? x(node["size"]) : y(node["size"])) / 2;
			const double cx = x(node["world"]), cy = y(node["world"]);
			EXPECT_GE(cx - halfW, shape.stageX - 0.5) << node["name"];
			EXPECT_LE(cx + halfW, shape.stageX + shape.stageW + 0.5) << node["name"];
			EXPECT_GE(cy - halfH, shape.stageY - 0.5) << node["name"];
			EXPECT_LE(cy + halfH, shape.stageY + shape.stageH + 0.5) << node["name"];
			++checked;
		}
		EXPECT_GE(checked, 20);
	}
}

TEST_F(StageTest, InTheStandAreaTheMarginsShowTheBackgroundAndNothingOfTheIceMountainBesideIt) {
	for (const Shape &shape : kShapes) {
		SCOPED_TRACE(shape.size);
		playAt(shape, "scene game-new\n"
					  "tap stand\n"
					  "wait 1\n"
					  "screenshot stand.png\n");
		const Picture picture = Picture::read(file("stand.png").string());
		ASSERT_GT(picture.width, 0);
		const int x0 = int(shape.stageX), x1 = int(shape.stageX + shape.stageW);
		const int y0 = int(shape.stageY), y1 = int(shape.stageY + shape.stageH);
		// Each margin pixel is the one at the margin's inner edge, carried across: a row of the
		// left and right margins, a column of the bottom and top ones, all of one colour.
		int worst = 0, dark = 0, pixels = 0;
		for (int y = 0; y < picture.height; ++y) {
			for (int x = 0; x < picture.width; ++x) {
				const bool onStage = x >= x0 && x < x1 && y >= y0 && y < y1;
				if (onStage) {
					continue;
				}
				const uint8_t *inner = x < x0 ? picture.at(x0 - 1, y)
						: x >= x1             ? picture.at(x1, y)
						: y < y0              ? picture.at(x, y0 - 1)
											  : picture.at(x, y1);
				const uint8_t *pixel = picture.at(x, y);
				worst = std::max(worst, Picture::difference(pixel, inner));
				dark += pixel[0] + pixel[1] + pixel[2] < 60;
				++pixels;
			}
		}
		EXPECT_GT(pixels, 0);
		EXPECT_LE(worst, 2) << "the margins carry the background on; no art of another area shows";
		EXPECT_EQ(dark, 0) << "no black bars";
		if (x0 > 0) {
			// The sky, at the height of the ice mountain beside the stand area.
			const int y = y0 + int(shape.stageH * 0.4);
			EXPECT_LE(Picture::difference(picture.at(0, y), picture.at(x0, y)), 2) << "the stage's own edge goes on";
		}
	}
}

TEST_F(StageTest, TapsReachNodesWhereTheyShowAndNothingInTheMargins) {
	std::string lemons;
	for (int i = 1; i <= 5; ++i) {
		lemons += "set lemon" + std::to_string(i) + "T1 bool true\n";
	}
	struct Case {
		Shape shape;
		const char *area;   // where the button is
		const char *button; // which lies where its stage point, read as a window point, is a margin
		const char *panel;  // which it opens
	};
	for (const Case &c : {Case{kShapes[1], "ice", "option", "optionsPopUp"}, Case{kShapes[2], "stand", "lemonadeMenu", "lemonadeMenuPopUp"}}) {
		SCOPED_TRACE(c.shape.size);
		playAt(c.shape, "set ExistingGame int 1\n"
				"set isTree1Purchased bool true\n" + lemons +
						"scene game-continue\n"
						"tap lemon\n"
						"wait 1\n"
						"tap lemon1T1\n"
						"tap lemon2T1\n"
						"tap lemon3T1\n"
						"tap lemon4T1\n"
						"tap lemon5T1\n"
						"dump picked\n"
						"tap " + c.area + "\n"
								"wait 1\n"
								"dump there\n");
		EXPECT_EQ(dump("picked").number("numLemons"), 50) << "every lemon tapped where it shows";
		const Dump there = dump("there");
		const Json &button = there.node(c.button);
		std::ostringstream taps;
		taps << "tap " << x(button["world"]) - c.shape.stageX << " " << y(button["world"]) - c.shape.stageY
			 << "\n"
				"wait 0.5\n"
				"dump missed\n"
				"tap " << c.button << "\n"
					"wait 0.5\n"
					"dump opened\n";
		playAt(c.shape, std::string("scene game-new\n"
									"tap ") +
						c.area + "\n"
								 "wait 1\n" +
						taps.str());
		EXPECT_FALSE(dump("missed").node(c.panel)["visible"].get<bool>()) << "a margin takes no tap";
		EXPECT_TRUE(dump("opened").node(c.panel)["visible"].get<bool>()) << "where it shows does";
	}
}

} // namespace
