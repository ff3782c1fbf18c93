// The HUD's placement rules for the stock texts and icons, and beside the reputation bar.
#include "ui/hud.h"

#include <gtest/gtest.h>

using namespace zest;

namespace {

TEST(HudLayoutTest, StockTextsFollowTheirIconsByTheirCharacterCount) {
	const StockSpacing game{720 / 40.0, 0};
	EXPECT_FLOAT_EQ(stockTextX(900, 40, 1, game), 900 + 20 + 18);
	EXPECT_FLOAT_EQ(stockTextX(900, 40, 3, game), 900 + 20 + 54);
	EXPECT_FLOAT_EQ(iconAfterTextX(938, 3, 40, game), 938 + 54 + 20);
	// The tutorial: a fixed 12 a character plus 0.01w.
	const StockSpacing tutorial{12, 12.8};
	EXPECT_FLOAT_EQ(stockTextX(900, 40, 1, tutorial), 900 + 20 + 12 + 12.8f);
	EXPECT_FLOAT_EQ(iconAfterTextX(900, 2, 40, tutorial), 900 + 24 + 20 + 12.8f);
}

TEST(HudLayoutTest, TextsBesideTheReputationBarKeepAGapOfW320) {
	EXPECT_FLOAT_EQ(leftOfOutlineX(640, 200, 1280, 30), 640 - 100 - 4 - 15);
	EXPECT_FLOAT_EQ(rightOfOutlineX(640, 200, 1280, 60), 640 + 100 + 4 + 30);
}

TEST(HudLayoutTest, TheTemperatureEndsInTheDegreeSignAndF) {
	EXPECT_EQ(temperatureText(75), "75\xC2\xB0"
								   "F");
}

} // namespace
