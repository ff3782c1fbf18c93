// The flow from launch to the end of a season and back: the splash hands over to the menu, the
// menu starts or continues a season and leads everywhere, the season ends in its result and the
// high scores, and every front-end screen answers the Back key and its sound toggle.
#include "game/money_format.h"
#include "scripted.h"

#include <algorithm>

using namespace zest::testing;

namespace {

// Drives the game through the screens around a season and checks what each one shows and saves. A
// test writes a script of taps, keys, waits and named dumps, play runs the game through all of it,
// and the checks then read the dumps by name and the saved store. So a script has to place a dump
// at the very moment that matters, often just before or after a fade ends. The saved data carries
// over from one play to the next within a test, which is why some loops delete the data folder
// first.
class FrontEndTest : public ScriptedTest {};

// rfind with start position 0 can match at the beginning of the text and nowhere else, so this is
// a prefix test: a call counts whatever follows its name. An empty call list gives 0.
size_t countCalls(const Json &p_calls, const std::string &p_prefix) {
	return size_t(std::count_if(p_calls.begin(), p_calls.end(),
			[&](const Json &p_call) { return p_call.get<std::string>().rfind(p_prefix, 0) == 0; }));
}

TEST_F(FrontEndTest, AFreshStartShowsTheSplashForThreeSecondsThenFadesToTheMenu) {
	// The dumps fall at about 2.9, 3.1 and 4.6 seconds: just before the splash's three seconds are
	// up, just after, and once the fade is over. The tap and the Back key come first, so a splash
	// that reacted to either would already be gone in the second dump.
	play("dump launched\n"
		 "tap 640 360\n"
		 "key back\n"
		 "wait 2.9\n"
		 "dump splash\n"
		 "wait 0.2\n"
		 "dump fading\n"
		 "wait 1.5\n"
		 "dump menu\n");
	const Dump launched = dump("launched");
	EXPECT_EQ(launched.screen()["type"], "Splash");
	EXPECT_EQ(launched.sceneNumber(), 0);
	const Dump splash = dump("splash");
	EXPECT_EQ(splash.screen()["type"], "Splash") << "taps and Back change nothing";
	EXPECT_FALSE(splash.root["audio"]["musicPlaying"].get<bool>()) << "the music waits for the menu";
	// The splash has the music file loaded while nothing plays yet.
	EXPECT_EQ(splash.root["audio"]["preloaded"], Json::parse(R"(["LifeofRiley.mp3"])"));
	const Dump fading = dump("fading");
	EXPECT_TRUE(fading.root["transition"].get<bool>());
	EXPECT_EQ(fading.sceneNumber(), 1) << "the menu is built before the fade begins";
	const Dump menu = dump("menu");
	EXPECT_FALSE(menu.root["transition"].get<bool>());
	EXPECT_EQ(menu.screen()["type"], "HelloWorld");
	EXPECT_EQ(menu.root["ads"]["banners"]["0"], true);
	const Json &calls = menu.root["audio"]["calls"];
	EXPECT_EQ(countCalls(calls, "preloadBackgroundMusic"), 2u) << "by the splash and by the menu";
	EXPECT_EQ(countCalls(calls, "playBackgroundMusic"), 1u) << "the first launch switches the sound on";
	EXPECT_EQ(menu.node("volume")["image"], "soundOn.png");
	// playAudio holds 1 for sound on and 2 for off; a missing value or 0 means it was never set.
	EXPECT_EQ(store()["playAudio"]["value"], 1);
	EXPECT_EQ(store()["gameCount"]["value"], 1);
}

TEST_F(FrontEndTest, PlayStartsANewGameUntilADayHasEndedThenOffersTheOldOne) {
	// The first tap on play finds no finished day and goes straight to a game. The 66 second wait
	// lets day 1 run out, and only then, back at the menu, does play open the question. While it
	// is open the script taps tutorial and play behind it, then closes it, opens it again and
	// picks the old game.
	play("scene menu\n"
		 "tap play\n"
		 "wait 1.6\n"
		 "dump newGame\n"
		 "wait 66\n"
		 "tap continue\n"
		 "tap option\n"
		 "wait 0.3\n"
		 "tap home\n"
		 "wait 1.1\n"
		 "tap play\n"
		 "wait 0.3\n"
		 "dump choice\n"
		 "tap tutorial\n"
		 "tap play\n"
		 "wait 0.5\n"
		 "dump blocked\n"
		 "tap exitNewGameCheck\n"
		 "dump closed\n"
		 "tap play\n"
		 "wait 0.3\n"
		 "tap old\n"
		 "wait 1.6\n"
		 "dump oldGame\n");
	const Dump newGame = dump("newGame");
	EXPECT_EQ(newGame.screen()["type"], "GameScene");
	EXPECT_TRUE(newGame.state()["newGame"].get<bool>());
	EXPECT_EQ(newGame.root["ads"]["banners"]["0"], false);
	const Dump choice = dump("choice");
	EXPECT_TRUE(choice.node("continuePopUp")["visible"].get<bool>());
	EXPECT_EQ(choice.node("old")["text"], "Old Game");
	EXPECT_EQ(choice.node("new")["text"], "New Game");
	const Dump blocked = dump("blocked");
	// (High scores and credits lie under the question's own buttons at every size.)
	EXPECT_EQ(blocked.screen()["type"], "HelloWorld") << "the question blocks the menu's buttons";
	EXPECT_NEAR(x(blocked.node("continuePopUp")["scale"]), 1, 1e-6) << "play does not open it again";
	EXPECT_FALSE(blocked.root["transition"].get<bool>());
	EXPECT_FALSE(dump("closed").node("continuePopUp")["visible"].get<bool>());
	const Dump oldGame = dump("oldGame");
	EXPECT_EQ(oldGame.screen()["type"], "GameScene");
	EXPECT_FALSE(oldGame.state()["newGame"].get<bool>());
	// One day was finished before leaving, so the old game resumes on day 2, where a new one would
	// be on day 1.
	EXPECT_EQ(oldGame.number("day"), 2);
}

TEST_F(FrontEndTest, TheBackKeyOnAFrontEndScreenAsksToQuitAndNeverCloses) {
	for (const char *screen : {"menu", "scores", "credits", "end"}) {
		SCOPED_TRACE(screen);
		// The half second lets the opening animation finish before the second Back press. The
		// "reopened" dump follows its key press with no wait at all, so it catches the animation
		// at its starting scale.
		play(std::string("scene ") + screen + "\n"
				"key back\n"
				"wait 0.5\n"
				"dump asked\n"
				"key back\n"
				"frames 1\n"
				"dump again\n" +
				"tap no\n"
				"dump answered\n"
				"key back\n"
				"dump reopened\n"
				"key 9\n"
				"wait 0.3\n"
				"tap yes\n"
				"frames 1\n");
		EXPECT_TRUE(dump("asked").node("quitPopUp")["visible"].get<bool>());
		const Dump again = dump("again");
		EXPECT_TRUE(again.node("quitPopUp")["visible"].get<bool>());
		// Only one frame has passed since the second press, so an animation begun again would
		// still be near its starting 0.01 instead of 1.
		EXPECT_EQ(again.node("quitPopUp")["scale"], Json::parse("[1, 1]")) << "the animation is not restarted";
		EXPECT_FALSE(dump("answered").node("quitPopUp")["visible"].get<bool>());
		EXPECT_NEAR(x(dump("reopened").node("quitPopUp")["scale"]), 0.01, 1e-6) << "opened again from a hundredth";
	}
}

TEST_F(FrontEndTest, AWholeSeasonEndsInItsResultRankAndHighScores) {
	// The third score of 1 is there to be beaten: a season's takings above 1 and below 200000
	// cents must land in third place and leave the first two alone. The purchases that follow
	// supply what lemonade needs, so that the stand has something to sell.
	std::string script = "set HIGHSCORE1 int 300000\n"
						 "set HIGHSCORE2 int 200000\n"
						 "set HIGHSCORE3 int 1\n"
						 "scene menu\n"
						 "tap play\n"
						 "wait 1.6\n"
						 "tap lemon\n"
						 "wait 0.4\n"
						 "tap buyLemonTree1\n"
						 "wait 1.1\n"
						 "tap lemon1T1\n"
						 "tap lemon2T1\n"
						 "tap ice\n"
						 "wait 0.4\n"
						 "tap buyLowIce\n"
						 "tap iceMine\n"
						 "wait 0.6\n"
						 "tap manage\n"
						 "wait 0.4\n"
						 "tap item\n"
						 "tap buyCupLow\n"
						 "tap buySugarLow\n"
						 "tap exitItem\n";
	// Runs 29 times, for days 1 to 29, each closed with the continue button. Day 30 is scripted
	// separately because its end leads to the result screen, with nothing to continue.
	for (int day = 1; day < 30; ++day) {
		script += "wait 66\n"
				  "tap continue\n";
	}
	script += "wait 66\n"
			  "dump fading\n"
			  "wait 3\n"
			  "dump result\n"
			  "tap home\n"
			  "wait 1.1\n"
			  "tap play\n"
			  "wait 1.6\n"
			  "dump fresh\n";
	play(script);
	// Read after the script's last step, when the next season has already begun. ExistingGame is
	// still 0 and moneyCents still holds the finished season's money, since no day of the new
	// season has ended.
	const Json saved = store();
	EXPECT_EQ(saved["ExistingGame"]["value"], 0);
	// Stops the test here if the money was saved as another type, because get<int> on a text value
	// would throw.
	ASSERT_EQ(saved["moneyCents"]["type"], "int");
	const int money = saved["moneyCents"]["value"].get<int>();
	EXPECT_GT(money, 1050) << "some lemonade was sold";
	EXPECT_TRUE(dump("fading").root["transition"].get<bool>());
	const Dump result = dump("result");
	EXPECT_EQ(result.screen()["type"], "EndScene");
	EXPECT_EQ(result.sceneNumber(), 3);
	EXPECT_EQ(result.number("finalMoney"), money);
	EXPECT_EQ(result.node("titleLabel")["text"], "GAME OVER");
	EXPECT_EQ(result.node("resultLabel")["text"], "You made " + zest::formatMoney(money) + ".");
	EXPECT_EQ(result.node("rankingLabel")["text"], "Ranking: F");
	EXPECT_EQ(result.root["ads"]["banners"]["0"], true);
	EXPECT_EQ(saved["HIGHSCORE1"]["value"], 300000);
	EXPECT_EQ(saved["HIGHSCORE2"]["value"], 200000);
	EXPECT_EQ(saved["HIGHSCORE3"]["value"], money) << "the old third result drops out";
	const Dump fresh = dump("fresh");
	EXPECT_EQ(fresh.screen()["type"], "GameScene") << "play starts a new season at once";
	EXPECT_TRUE(fresh.state()["newGame"].get<bool>());
	EXPECT_EQ(fresh.number("day"), 1);
}

TEST_F(FrontEndTest, ResultsAndHighScoresReadAsDollarsWithTheirRanks) {
	struct Case {
		const char *settings;
		const char *result;
		const char *rank;
	};
	// The amounts are in cents and cover the awkward forms: 5 needs a padding zero to read $0.05,
	// a loss puts its minus sign before the dollar sign, and the case without settings shows an
	// unset amount as zero.
	for (const Case &c : {Case{"set moneyCents int 950\n", "You made $9.50.", "Ranking: F"},
				 Case{"set moneyCents int 5\n", "You made $0.05.", "Ranking: F"}, Case{"", "You made $0.00.", "Ranking: F"},
				 Case{"set moneyCents int 500000\n", "You made $5000.00.", "Ranking: PERFECT"},
				 Case{"set moneyCents int 49999\n", "You made $499.99.", "Ranking: F"},
				 Case{"set moneyCents int -950\n", "You made -$9.50.", "Ranking: F"}}) {
		SCOPED_TRACE(c.result);
		// Without this the case that sets nothing would find the money saved by the case before
		// it.
		std::filesystem::remove_all(file("data"));
		play(std::string(c.settings) + "scene end\n"
				"dump end\n");
		EXPECT_EQ(dump("end").node("resultLabel")["text"], c.result);
		EXPECT_EQ(dump("end").node("rankingLabel")["text"], c.rank);
	}
	play("set HIGHSCORE1 int 300000\n"
		 "set HIGHSCORE2 int 5\n"
		 "set HIGHSCORE3 int 0\n"
		 "scene scores\n"
		 "dump scores\n");
	const Dump scores = dump("scores");
	EXPECT_EQ(scores.sceneNumber(), 5);
	// A score of 0 counts as an empty place: it shows dashes for both amount and rank, while 5
	// cents is a real score with rank F.
	const char *const lines[3] = {"1.  $3000.00", "2.  $0.05", "3.  -------"};
	const char *const ranks[3] = {"B", "F", "---"};
	for (int n = 0; n < 3; ++n) {
		EXPECT_EQ(scores.node("scoreLabel" + std::to_string(n + 1))["text"], lines[n]);
		EXPECT_EQ(scores.node("rankLabel" + std::to_string(n + 1))["text"], ranks[n]);
	}
	const Json &first = scores.node("scoreLabel1");
	// With the anchor at the left edge, the position is where the text begins, so lines of
	// different lengths start at the same x: 0.1 * 1280 = 128.
	EXPECT_EQ(first["anchor"], Json::parse("[0, 0.5]"));
	EXPECT_NEAR(x(first["position"]), 0.1 * 1280, 0.01);
	EXPECT_NEAR(y(scores.node("rankLabel2")["position"]), y(scores.node("scoreLabel2")["position"]), 0.01);
}

TEST_F(FrontEndTest, TheCreditsWrapWithinTheirWidthsAndStackWithEvenGaps) {
	// The sizes are doubles for the fractions below and are cut to int for --size, since to_string
	// on a double would write 1280.000000.
	for (auto [w, h] : {std::pair{1280.0, 720.0}, {480.0, 320.0}}) {
		SCOPED_TRACE(w);
		play("scene credits\n"
			 "dump credits\n", "--size " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
		const Dump credits = dump("credits");
		EXPECT_EQ(credits.sceneNumber(), 6);
		const Json &title = credits.node("titleLabel");
		const Json &names = credits.node("creditsLabel");
		const Json &music = credits.node("musicLabel");
		EXPECT_LE(x(names["content"]), 0.9 * w + 12) << "within the width, outline included";
		EXPECT_LE(x(music["content"]), 0.95 * w);
		EXPECT_NE(music["text"].get<std::string>().find("Creative Commons"), std::string::npos);
		// Positions are centres and y grows upwards, so taking off half of each text's height
		// leaves the gap between their edges: 0.03 * 720 = 21.6 at the larger size. The next check
		// asks for the same gap below the names.
		EXPECT_NEAR(y(names["position"]), y(title["position"]) - y(names["content"]) / 2 - y(title["content"]) / 2 - 0.03 * h,
				0.01);
		EXPECT_NEAR(y(music["position"]), y(names["position"]) - y(music["content"]) / 2 - y(names["content"]) / 2 - 0.03 * h,
				0.01);
		EXPECT_EQ(music["color"], Json::parse("[0, 0, 0]"));
	}
}

TEST_F(FrontEndTest, EverySoundToggleSwitchesTheSettingAndTheMusic) {
	for (const char *screen : {"menu", "scores", "credits", "end"}) {
		SCOPED_TRACE(screen);
		std::filesystem::remove_all(file("data"));
		// gameCount 1 makes this a later launch; a first launch switches the sound on by itself,
		// and the "off" dump would then be wrong. The two taps take playAudio from 2 to 1 and back
		// to 2.
		play(std::string("set playAudio int 2\n"
						 "set gameCount int 1\n"
						 "scene ") + screen +
				"\n"
				"dump off\n"
				"tap volume\n"
				"dump on\n"
				"tap volume\n"
				"dump offAgain\n");
		EXPECT_EQ(dump("off").node("volume")["image"], "soundOff.png");
		EXPECT_FALSE(dump("off").root["audio"]["musicPlaying"].get<bool>());
		EXPECT_EQ(dump("off").node("volume")["color"], Json::parse("[0, 0, 0]")) << "drawn black";
		EXPECT_EQ(dump("on").node("volume")["image"], "soundOn.png");
		EXPECT_TRUE(dump("on").root["audio"]["musicPlaying"].get<bool>());
		EXPECT_EQ(dump("offAgain").node("volume")["image"], "soundOff.png");
		EXPECT_EQ(store()["playAudio"]["value"], 2);
	}
	// Never set (0): the first press turns the sound on; entering a screen with the music playing
	// does not start it again.
	std::filesystem::remove_all(file("data"));
	play("set gameCount int 1\n"
		 "scene scores\n"
		 "tap volume\n"
		 "scene credits\n"
		 "scene menu\n"
		 "dump menu\n");
	EXPECT_EQ(store()["playAudio"]["value"], 1);
	// The list covers the whole run, so a count of 1 leaves room for the toggle's own call and
	// none from entering credits or the menu.
	EXPECT_EQ(countCalls(dump("menu").root["audio"]["calls"], "playBackgroundMusic"), 1u);
}

TEST_F(FrontEndTest, EveryFrontEndButtonLeadsWhereItShould) {
	struct Case {
		const char *from, *button, *to;
		// Length of the transition in seconds.
		double fade;
	};
	for (const Case &c : {Case{"menu", "highScores", "ScoreScene", 1.0}, Case{"menu", "credits", "CreditScene", 1.0},
				 Case{"menu", "tutorial", "TutorialScene", 1.5}, Case{"scores", "home", "HelloWorld", 1.0},
				 Case{"credits", "home", "HelloWorld", 1.0}, Case{"end", "home", "HelloWorld", 1.0},
				 Case{"end", "play", "GameScene", 1.0}}) {
		SCOPED_TRACE(testing::Message() << c.from << " " << c.button);
		char wait[96];
		// Brackets the end of the fade: for 1.5 seconds the dumps come at 1.45, still in
		// transition, and 1.55, when it must be over. A fade that is off by more than about 0.05
		// seconds either way fails one of the two.
		std::snprintf(wait, sizeof wait, "wait %.3f\n"
										 "dump during\n"
										 "wait 0.1\n"
										 "dump after\n", c.fade - 0.05);
		play(std::string("scene ") + c.from + "\n"
				"tap " + c.button + "\n" + wait);
		EXPECT_TRUE(dump("during").root["transition"].get<bool>());
		EXPECT_FALSE(dump("after").root["transition"].get<bool>());
		EXPECT_EQ(dump("after").screen()["type"], c.to);
	}
}

} // namespace
