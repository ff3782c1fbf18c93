// The tutorial: ten explanations stepped through by taps, with the area strip sliding to each
// area in turn; its gear, options, quit question, home and sound; its demonstration values.
#include "scripted.h"

#include <algorithm>

using namespace zest::testing;

namespace {

// Each test writes a script of taps, waits and dumps, plays it once or twice, and then reads the
// named dumps back to check what the scene showed at those moments. A dump holds scene state, such
// as the tutorialProgression number and the text, as well as node positions, sizes and opacities,
// so one script can prove both logic and layout. Order within a script matters: a dump straight
// after a tap catches the immediate effect, one after a wait the settled result. Taps go to a
// named control or to a point in a frame 1280 wide.
class TutorialTest : public ScriptedTest {};

// The texts as the player must read them, word for word.
const char *const kOpening = "This is the tutorial. You will learn all the aspects of this game here. Tap anywhere to "
							 "continue the tutorial.";
// Indexed by step: kTexts[s] is what shows once the tap of step s has been carried out. With the
// opening text that makes ten texts, so the tenth tap has none left to bring in.
const char *const kTexts[9] = {
		"The elements at the top make up the HUD. The gear icon can be opened at any time to pause the game and open the "
		"options. The number below the gear is the temperature that day.",
		"The four squares each represent one area and may be tapped on to change to another area. The money in the middle "
		"represents the amount of money you have. The bar beneath it is your reputation bar. A higher reputation lets you "
		"sell your lemonade for a higher price.",
		"The icons and numbers to the right represent how much of each resource you have. The pink bar at the bottom of "
		"the HUD represents how much time is left in the day. The game will save at the end of each day. If you close the "
		"game before a day ends, your progress will be lost.",
		"This is the management area. Here you can buy cups and sugar for your lemonade, advertisements to increase your "
		"number of potential customers, and reputation which lets you raise your prices.",
		"This is the lemon area. You can purchase lemon trees here and tap on the lemons to pick them. Once a tree has no "
		"more lemons, you can tap on the tree and pay to water a single tree or all of your trees.",
		"This is the ice area. The penguin owns the mountain, but he will give you permission to take ice from his "
		"mountain if you pay him. Once you pay him, tap on the mountain to get ice. The number at the bottom of the "
		"mountain tells you how many more times you may take ice from the mountain.",
		"This is the lemonade stand area. Customers will come here to buy your lemonade. You can tap on the lemonade stand "
		"to set your lemonade's recipe and price. Be sure to make your recipe and price desirable to attract customers "
		"and increase your chances of gaining reputation.",
		"The bar to the left of the stand represents how much lemonade is in your current jar. Once it is empty, it will "
		"refill if you have enough resources for your recipe. Your reputation will build up over time as customers buy "
		"your lemonade.",
		"Congratulations! You know everything you need to know to play now. Now click on the gear icon and click on the "
		"home button to end this tutorial."};

// Expected positions and margins are worked out from this width, while the tap points are literals
// for the same frame (640 is its middle). A change of frame size has to move both.
constexpr double kW = 1280;
constexpr double kH = 720;

// Progress is read twice per step: the accepted tap adds a half at once, and the end of the step
// adds the other half. Step 3 thus reads 3.5 in "tapped3" and 4 in "step3".
TEST_F(TutorialTest, TapsStepThroughTheTenTextsWhileTheAreasSlideInTurn) {
	// Step s is tapped at a point that no live button covers: empty sky, then inert nodes.
	const char *const tapAt[10] = {"640 150", "230 667", "1000 100", "640 150", "128 288", "430 288", "640 100",
			"640 150", "640 150", "640 150"};
	std::string script = "scene tutorial\n"
						 "dump opened\n";
	// The two extra taps fall within the running step, one at once and one after 0.7 s, and must
	// not count. The last 0.9 s lets the step finish, so the next round's tap is accepted again.
	for (int s = 0; s < 10; ++s) {
		const std::string step = std::to_string(s);
		script += std::string("tap ") + tapAt[s] + "\n"
				"dump tapped" + step + "\n"
				"tap 640 150\n"
				"wait 0.7\n"
				"tap 640 150\n" +
				"wait 0.9\n"
				"dump step" + step + "\n";
	}
	// The tenth step has ended by now. One more tap comes with the pop-up closed and one with the
	// options open, each given a second to show any effect.
	script += "tap 640 150\n"
			  "wait 1\n"
			  "tap option\n"
			  "wait 0.3\n"
			  "tap 640 150\n"
			  "wait 1\n"
			  "dump finished\n";
	play(script);

	const Dump opened = dump("opened");
	EXPECT_EQ(opened.sceneNumber(), 4);
	EXPECT_EQ(opened.state()["text"], kOpening);
	EXPECT_EQ(opened.number("tutorialProgression"), 0);
	// The strip's place after each step: ice, ice, ice, management, lemon, ice, stand, stand, stand.
	const double iceLayerX[10] = {0, 0, 0, 2 * kW, kW, 0, -kW, -kW, -kW, -kW};
	for (int s = 0; s < 10; ++s) {
		SCOPED_TRACE(testing::Message() << "step " << s);
		const std::string step = std::to_string(s);
		// Halves are exact in floating point, so plain equality is enough here.
		EXPECT_EQ(dump("tapped" + step).number("tutorialProgression"), s + 0.5) << "accepted at once";
		const Dump after = dump("step" + step);
		// Step 8 ends at 9, but step 9 stays at its half mark, 9.5, because no further text
		// follows to complete it.
		EXPECT_EQ(after.number("tutorialProgression"), s + (s < 9 ? 1.0 : 0.5)) << "the taps in between were dropped";
		// The ice layer's x tells which area is in view: 2560 for management after step 3, 1280
		// for lemon, 0 for ice and -1280 for the stand.
		EXPECT_NEAR(x(after.node("iceLayer")["position"]), iceLayerX[s], 0.01);
		// Two areas' layers must share one x, or the strip has come apart while sliding.
		EXPECT_EQ(x(after.node("iceLayer")["position"]), x(after.node("standLayer")["position"]));
		const Json &box = after.node("textBox");
		const Json &label = after.node("textLabel");
		if (s < 9) {
			EXPECT_EQ(after.state()["text"], kTexts[s]);
			// 1280 / 28 is about 45.7 in all, or 22.9 on each side of the text.
			EXPECT_NEAR(x(box["size"]), x(label["content"]) + kW / 28, 0.01) << "a margin of w/56 each side";
			EXPECT_NEAR(y(box["size"]), y(label["content"]) + kW / 28, 0.01);
			// An exact value, so the fade-in must be over by the time of this dump.
			EXPECT_EQ(box["opacity"], 200) << "slightly see-through";
			EXPECT_EQ(label["opacity"], 255);
			// No text may be wider than 960, three quarters of the frame; longer ones have to
			// wrap.
			EXPECT_LE(x(label["content"]), 0.75 * kW);
		} else {
			// The last tap fades out box and label and leaves both clear.
			EXPECT_EQ(box["opacity"], 0);
			EXPECT_EQ(label["opacity"], 0);
		}
	}
	const Dump finished = dump("finished");
	EXPECT_EQ(finished.number("tutorialProgression"), 9.5) << "nothing follows, with the options open too";
	EXPECT_TRUE(finished.node("optionsPopUp")["visible"].get<bool>());
}

TEST_F(TutorialTest, EveryStepFadesItsNewTextInFromClearTheFirstToo) {
	// The first tap comes while the opening text is still fading in, as a quick player's does.
	for (const char *before : {"wait 1", "wait 3.5\n"
										 "tap 640 150\n"
										 "wait 2"}) {
		SCOPED_TRACE(before);
		std::string script = std::string("scene tutorial\n") + before + "\n"
				"tap 640 150\n";
		// Enough frames for the old text to vanish and the new one to pass 100. At no more than 5
		// a frame, that rise alone takes at least 21 frames.
		const int frames = 80;
		for (int frame = 0; frame < frames; ++frame) {
			script += "frames 1\n"
					"dump f" + std::to_string(frame) + "\n";
		}
		// Both rounds use the same dump names, so this round's dumps are checked before the next
		// round plays.
		play(script);
		for (const char *name : {"textBox", "textLabel"}) {
			SCOPED_TRACE(name);
			std::vector<int> opacity;
			for (int frame = 0; frame < frames; ++frame) {
				opacity.push_back(dump("f" + std::to_string(frame)).node(name)["opacity"].get<int>());
			}
			// The checks start at the first fully clear frame, since the old text's falling
			// opacity before it would break the rule that opacity never drops.
			const auto clear = std::find(opacity.begin(), opacity.end(), 0);
			ASSERT_NE(clear, opacity.end()) << "the old text fades out";
			// Stops one short of the end because each pass reads the next frame too. The assertion
			// above is needed first: starting from end() would step past the vector.
			for (auto it = clear; it + 1 != opacity.end(); ++it) {
				EXPECT_LE(*(it + 1) - *it, 5) << "frame " << (it + 1 - opacity.begin()) << ": the new text jumps in";
				EXPECT_GE(*(it + 1), *it) << "frame " << (it + 1 - opacity.begin());
			}
			EXPECT_GT(opacity.back(), 100) << "and is fading in";
		}
	}
}

TEST_F(TutorialTest, TheGearOpensTheOptionsWithoutAdvancingAndBackClosesWhatIsOpen) {
	// The steps depend on each other, as Back does different things by what is open: it closes the
	// options if they show, and with nothing open it brings up the quit question. For "both", the
	// question is opened first and the gear is then tapped over it.
	play("scene tutorial\n"
		 "tap option\n"
		 "dump opened\n"
		 "wait 0.3\n"
		 "tap option\n"
		 "dump again\n"
		 "tap exitOption\n"
		 "dump closed\n"
		 "tap option\n"
		 "wait 0.3\n"
		 "key back\n"
		 "dump backed\n"
		 "tap option\n"
		 "dump reopened\n"
		 "key back\n"
		 "key back\n"
		 "wait 0.3\n"
		 "dump quit\n"
		 "key back\n"
		 "dump unquit\n"
		 "key back\n"
		 "tap option\n"
		 "wait 0.3\n"
		 "dump both\n"
		 "key back\n"
		 "dump none\n"
		 "tap 640 150\n"
		 "dump advanced\n");
	const Dump opened = dump("opened");
	EXPECT_TRUE(opened.node("optionsPopUp")["visible"].get<bool>());
	// Dumped in the moment of the tap, before the pop-up has had time to grow.
	EXPECT_NEAR(x(opened.node("optionsPopUp")["scale"]), 0.01, 1e-6) << "growing out of the middle";
	EXPECT_TRUE(opened.state()["isOptionsOpen"].get<bool>());
	EXPECT_EQ(opened.number("tutorialProgression"), 0) << "the gear does not advance";
	// The 0.3 s wait has let it reach full size, so a restarted animation would show up as a scale
	// near 0.01.
	EXPECT_NEAR(x(dump("again").node("optionsPopUp")["scale"]), 1, 1e-6) << "a second press does not restart it";
	EXPECT_FALSE(dump("closed").node("optionsPopUp")["visible"].get<bool>());
	EXPECT_FALSE(dump("closed").state()["isOptionsOpen"].get<bool>());
	EXPECT_FALSE(dump("backed").node("optionsPopUp")["visible"].get<bool>());
	EXPECT_FALSE(dump("backed").node("quitPopUp")["visible"].get<bool>()) << "Back first closes what is open";
	EXPECT_TRUE(dump("reopened").node("optionsPopUp")["visible"].get<bool>());
	EXPECT_TRUE(dump("quit").node("quitPopUp")["visible"].get<bool>());
	EXPECT_FALSE(dump("unquit").node("quitPopUp")["visible"].get<bool>()) << "here Back also closes the question";
	const Dump both = dump("both");
	EXPECT_TRUE(both.node("quitPopUp")["visible"].get<bool>());
	EXPECT_TRUE(both.node("optionsPopUp")["visible"].get<bool>());
	const Dump none = dump("none");
	EXPECT_FALSE(none.node("quitPopUp")["visible"].get<bool>());
	EXPECT_FALSE(none.node("optionsPopUp")["visible"].get<bool>()) << "one Back closes both";
	// The first tap outside the controls gives 0.5, which also proves that none of the gear, close
	// and Back presses before it moved the tutorial on.
	EXPECT_EQ(dump("advanced").number("tutorialProgression"), 0.5);
}

TEST_F(TutorialTest, HomeLeavesForTheMenuInASecondFromAnyStep) {
	// Home is pressed about half a second after a tap, while that step is still running. The two
	// dumps bracket the one-second transition, at 0.95 s and 1.05 s.
	play("scene tutorial\n"
		 "tap 640 150\n"
		 "wait 0.2\n"
		 "tap option\n"
		 "wait 0.3\n"
		 "tap home\n"
		 "wait 0.95\n"
		 "dump fading\n"
		 "wait 0.1\n"
		 "dump menu\n");
	EXPECT_TRUE(dump("fading").root["transition"].get<bool>());
	EXPECT_EQ(dump("menu").screen()["type"], "HelloWorld");
}

TEST_F(TutorialTest, TheSoundButtonFollowsTheSettingAndTogglesIt) {
	// playAudio is left unset here, so the first dump shows the default and the tap on the button
	// is what creates the stored value.
	play("set gameCount int 1\n"
		 "scene tutorial\n"
		 "dump never\n"
		 "tap option\n"
		 "wait 0.3\n"
		 "tap volume\n"
		 "dump on\n");
	EXPECT_EQ(dump("never").node("volume")["image"], "soundOff.png") << "never set counts as off";
	EXPECT_FALSE(dump("never").root["audio"]["musicPlaying"].get<bool>());
	EXPECT_EQ(dump("on").node("volume")["image"], "soundOn.png");
	EXPECT_EQ(dump("on").root["audio"]["music"], "LifeofRiley.mp3");
	EXPECT_EQ(store()["playAudio"]["value"], 1);
	// With the music already playing, opening the tutorial sets the volume and leaves the music be.
	play("set playAudio int 1\n"
		 "set gameCount int 1\n"
		 "scene menu\n"
		 "scene tutorial\n"
		 "dump playing\n");
	const Dump playing = dump("playing");
	const Json &calls = playing.root["audio"]["calls"];
	// One start in the whole run, though both the menu and the tutorial were opened: a second
	// would mean the tutorial had restarted the tune.
	EXPECT_EQ(std::count(calls.begin(), calls.end(), Json("playBackgroundMusic LifeofRiley.mp3 loop")), 1);
	EXPECT_EQ(calls.back(), "setBackgroundMusicVolume 1");
}

TEST_F(TutorialTest, TheDemonstrationValuesShowWhateverTheSavedGameHolds) {
	// Each saved value differs from what the tutorial should show, so a label that read the save
	// would be caught. The scene is opened twice to compare the temperatures, and the store is
	// written out last, after both openings.
	play("set moneyCents double 123456\n"
		 "set numLemons int 50\n"
		 "set numberOfIceHitsLeft int 7\n"
		 "set reputation int 500\n"
		 "set lemonadeCounter float 7\n"
		 "scene tutorial\n"
		 "dump first\n"
		 "scene tutorial\n"
		 "dump second\n"
		 "store store.json\n");
	const Dump first = dump("first");
	EXPECT_EQ(first.node("moneyLabel")["text"], "$40.00");
	for (const char *stock : {"lemonsLabel", "iceLabel", "sugarLabel", "cupsLabel", "hitsLeftLabel"}) {
		EXPECT_EQ(first.node(stock)["text"], "0") << stock;
	}
	EXPECT_EQ(first.node("TimeBar")["percent"], 0);
	EXPECT_EQ(first.node("ReputationBar")["percent"], 0);
	EXPECT_EQ(first.node("lemonadeBar")["percent"], 0);
	EXPECT_EQ(first.node("reputationLabel")["text"], "0");
	const int t1 = first.state()["temperature"].get<int>();
	const int t2 = dump("second").state()["temperature"].get<int>();
	for (int t : {t1, t2}) {
		EXPECT_GE(t, 45);
		EXPECT_LE(t, 104);
	}
	// Both draws come from a range of 60 values, so another seed or an extra draw before them
	// could make them equal by chance.
	EXPECT_NE(t1, t2) << "drawn anew each time (with this seed)";
	// The stock texts sit 12 a character plus 0.01w right of their icons.
	const Json &icon = first.node("lemonIcon");
	// For the single character "0" the offset is 12 + 12.8 = 24.8, measured from the icon's right
	// edge, which is its position plus half its width.
	EXPECT_NEAR(x(first.node("lemonsLabel")["position"]), x(icon["position"]) + x(icon["size"]) / 2 + 12 + 0.01 * kW, 0.01);
	// Only the live controls carry names: the area buttons and every node of the areas are inert.
	for (const char *name : {"stand", "ice", "lemon", "manage", "iceMine", "lemonadeMenu", "buyLowIce", "lemonTree1", "ad"}) {
		EXPECT_FALSE(first.has(name)) << name;
	}
	// The five entries are the five set at the top of the script. This counts keys only: a new key
	// fails it, an overwritten value would not.
	EXPECT_EQ(Json::parse(read(file("store.json"))).size(), 5u) << "nothing written";
}

} // namespace
