// Every pop-up of every screen, and the script lines that bring each one up, fully grown, on a
// game (or screen) made for it.
#pragma once

#include <string>

namespace zest::testing {

struct PopUp {
	const char *panel; // the pop-up layer's name
	const char *open;  // script lines that end with it up
};

// A continued game with money, taps for the mountain and three bought trees with their lemons,
// but tree 2 bare, so that its watering panel can be opened (and lies over the other lemons).
inline std::string stockedGame() {
	std::string script = "set moneyCents int 100000\n"
						 "set numberOfIceHitsLeft int 20\n"
						 "set daysOfAd2 int 3\n";
	for (int k = 1; k <= 3; ++k) {
		script += "set isTree" + std::to_string(k) + "Purchased bool true\n";
		for (int i = 1; i <= 5; ++i) {
			script += "set lemon" + std::to_string(i) + "T" + std::to_string(k) + " bool " + (k == 2 ? "false" : "true") + "\n";
		}
	}
	return script + "scene game-continue\n";
}

// On stockedGame().
inline constexpr PopUp kGamePopUps[] = {
		{"waterTreePopUp", "tap lemon\n"
						   "wait 0.4\n"
						   "tap lemonTree2\n"
						   "wait 0.4\n"},
		{"adPopUp", "tap manage\n"
					"wait 0.4\n"
					"tap ad\n"
					"wait 0.4\n"},
		{"itemPopUp", "tap manage\n"
					  "wait 0.4\n"
					  "tap item\n"
					  "wait 0.4\n"},
		{"fountainPopUp", "tap manage\n"
						  "wait 0.4\n"
						  "tap fountain\n"
						  "wait 0.4\n"},
		{"lemonadeMenuPopUp", "tap stand\n"
							  "wait 0.4\n"
							  "tap lemonadeMenu\n"
							  "wait 0.4\n"},
		{"optionsPopUp", "tap lemon\n"
						 "wait 0.4\n"
						 "tap option\n"
						 "wait 0.4\n"},
		{"quitPopUp", "tap lemon\n"
					  "wait 0.4\n"
					  "key back\n"
					  "wait 0.4\n"},
		{"dayOverPopUp", "wait 75\n"},
};

// Whole scripts.
inline constexpr PopUp kOtherPopUps[] = {
		{"continuePopUp", "set ExistingGame int 1\n"
						  "scene menu\n"
						  "tap play\n"
						  "wait 0.4\n"},
		{"quitPopUp", "scene menu\n"
					  "key back\n"
					  "wait 0.4\n"},
		{"optionsPopUp", "scene tutorial\n"
						 "wait 3.5\n"
						 "tap option\n"
						 "wait 0.4\n"},
		{"quitPopUp", "scene tutorial\n"
					  "wait 3.5\n"
					  "key back\n"
					  "wait 0.4\n"},
		{"quitPopUp", "scene scores\n"
					  "key back\n"
					  "wait 0.4\n"},
		{"quitPopUp", "scene credits\n"
					  "key back\n"
					  "wait 0.4\n"},
		{"quitPopUp", "scene end\n"
					  "key back\n"
					  "wait 0.4\n"},
};

} // namespace zest::testing
