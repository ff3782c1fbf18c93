// Text sizes across frames: exactly as the layouts give them at each size class's reference
// frame, and in proportion to the stage elsewhere in the class, for button titles (drawn in
// their button's units) and for outlines alike.
#include "scripted.h"

#include <cmath>
#include <map>

using namespace zest::testing;

namespace {

class TextSizesTest : public ScriptedTest {};

struct Frame {
	const char *size;
	double stageWidth;
	const char *reference; // the size class's reference frame
};

// A title's height on screen: its font size in its button's units times the button's scale.
double shownTitle(const Json &p_button) { return p_button["titleFontSize"].get<double>() * x(p_button["scale"]); }

TEST_F(TextSizesTest, TitlesAndOutlinesAreExactAtTheReferenceFramesAndInProportionElsewhere) {
	const Frame frames[] = {
			{"1920x1080", 1920, "1920x1080"}, {"1280x720", 1280, "1280x720"}, {"480x320", 480, "480x320"},
			{"800x480", 800, "1280x720"}, {"1024x768", 1024, "1280x720"}, {"2560x1080", 1920, "1920x1080"},
	};
	struct Shown {
		double credits, price;
	};
	std::map<std::string, Shown> atReference;
	for (const Frame &frame : frames) {
		SCOPED_TRACE(frame.size);
		play("scene menu\n"
			 "dump menu\n"
			 "scene game-new\n"
			 "dump game\n", std::string("--seed 1 --size ") + frame.size);
		const Dump menu = dump("menu"), game = dump("game");
		const double w = frame.stageWidth;
		const double ratio = w / std::stod(frame.reference);
		const Json &title = menu.node("titleLabel");
		EXPECT_EQ(title["fontSize"], std::lround(w / 12)) << "a plain label's size is a fraction of the stage already";
		EXPECT_EQ(title["outline"], std::max(1L, std::lround(6 * ratio))) << "its outline, 6 at the reference, in proportion";
		EXPECT_EQ(game.node("moneyLabel")["outline"], std::max(1L, std::lround(4 * ratio)));
		const Json &proceed = game.node("continue");
		EXPECT_EQ(proceed["titleOutline"], 4) << "a title's outline is in its button's units, which the fit scales";
		const Json &price = game.node("buyLowIce");
		const Json &credits = menu.node("credits");
		if (frame.size == std::string(frame.reference)) {
			EXPECT_EQ(price["titleFontSize"], std::lround(w / 14)) << "the price's size as the layout gives it";
			atReference[frame.reference] = {shownTitle(credits), shownTitle(price)};
			continue;
		}
		const Shown &reference = atReference.at(frame.reference);
		EXPECT_NEAR(shownTitle(credits) / reference.credits, ratio, 0.01) << "not the square of the ratio";
		EXPECT_NEAR(shownTitle(price) / reference.price, ratio, 0.01);
	}
}

} // namespace
