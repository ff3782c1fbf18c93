// The names of the buttons that the builders give and the screens' button call-backs answer to,
// each written once here: a renamed button is then a compile error, not a dead one. Scripts tap
// buttons by these names ("tap stand"), so they are the automation interface's too. The prices'
// buttons are named in the purchase table (game/rules.h), the recipe's plus and minus buttons in
// its steps' table there.
#pragma once

#include <array>

namespace zest::buttons {

// The HUD's four area buttons and its gear.
inline constexpr const char *kStand = "stand";
inline constexpr const char *kIce = "ice";
inline constexpr const char *kLemon = "lemon";
inline constexpr const char *kManage = "manage";
inline constexpr const char *kOptions = "option";

// The areas: the stand opens the recipe, the mountain gives ice, the manager the advertising, the
// sugar source the shop, the fountain the donations.
inline constexpr const char *kLemonadeMenu = "lemonadeMenu";
inline constexpr const char *kIceMine = "iceMine";
inline constexpr const char *kAd = "ad";
inline constexpr const char *kItem = "item";
inline constexpr const char *kFountain = "fountain";
inline constexpr std::array<const char *, 3> kLemonTrees = {"lemonTree1", "lemonTree2", "lemonTree3"};
// The 15 lemons, which are also their keys in the save: tree 1's five, then tree 2's, then tree 3's.
inline constexpr std::array<const char *, 15> kLemons = {"lemon1T1", "lemon2T1", "lemon3T1", "lemon4T1", "lemon5T1",
		"lemon1T2", "lemon2T2", "lemon3T2", "lemon4T2", "lemon5T2", "lemon1T3", "lemon2T3", "lemon3T3", "lemon4T3",
		"lemon5T3"};

// The panels' close crosses.
inline constexpr const char *kExitWaterTree = "exitWaterTree";
inline constexpr const char *kExitAd = "exitAd";
inline constexpr const char *kExitItem = "exitItem";
inline constexpr const char *kExitFountain = "exitFountain";
inline constexpr const char *kExitLemonadeMenu = "exitLemonadeMenu";
inline constexpr const char *kExitOptions = "exitOption";

// The options panel (and the front-end screens' home and sound buttons).
inline constexpr const char *kHome = "home";
inline constexpr const char *kVolume = "volume";
inline constexpr const char *kBubbles = "bubbles";

// The main menu, its question whether to continue the saved game, and the end of the season's
// "Play".
inline constexpr const char *kPlay = "play";
inline constexpr const char *kTutorial = "tutorial";
inline constexpr const char *kHighScores = "highScores";
inline constexpr const char *kCredits = "credits";
inline constexpr const char *kNewGame = "new";
inline constexpr const char *kOldGame = "old";
inline constexpr const char *kExitNewGameCheck = "exitNewGameCheck";

// The day-over panel, and the quit question of every screen.
inline constexpr const char *kContinue = "continue";
inline constexpr const char *kYes = "yes";
inline constexpr const char *kNo = "no";

} // namespace zest::buttons
