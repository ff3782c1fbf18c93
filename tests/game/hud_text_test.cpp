// The HUD's texts. Where its nodes lie is checked as the player sees them, through the real game
// (tests/app/game_screen_test.cpp).
#include "ui/hud.h"

#include <gtest/gtest.h>

using namespace zest;

namespace {

TEST(HudTextTest, TheTemperatureEndsInTheDegreeSignAndF) {
	EXPECT_EQ(temperatureText(75), "75\xC2\xB0"
								   "F");
}

} // namespace
