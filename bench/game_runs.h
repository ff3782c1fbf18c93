// The real game in the benchmark's own process, started as the launcher starts it: the game's
// application object (its search paths for the frame's height, then the splash), a headless
// platform over the built assets, and scripts run through the automation interface. A saved
// game with plenty of stock and all three advertisements makes the busiest days the game has.
#pragma once

#include "engine/application.h"
#include "engine/math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zest {
class GameScene;
}

namespace zest::bench {

// Starts the platform headless with a new application object of the game, a frame of p_size,
// an empty data folder p_data and the built assets; null (after a line on stderr) on failure.
// The splash is running when it returns. Call Platform::shutdown() when done.
std::unique_ptr<engine::Application> startGame(engine::Size p_size, const std::filesystem::path &p_data);

// Script lines ("set ...") for a saved game on day 1: money for every purchase, stock for a
// season, the recipe 6 lemons and 8 sugar (the season taps it up to 7 and 9), 25 cents a cup.
std::string stockedSave();
// The same with 7 and 9 in the jar already and all three advertisements running for 5 days.
std::string busySave();

// The busy save on day 29 of 30, with the first lemon tree bought and bare: its day ends with the
// day-over panel and the next with the season.
std::string lastDaysSave();
// A bought and bare first tree, for everyPanel's watering (a line to add to a save).
std::string bareFirstTree();

// From the main menu, shown, into the saved game, as a player continues it: "play", "old", and
// the fade in (the game screen is made in the frame of the tap on "old").
std::string intoTheSavedGame();
// Every area and every panel, from the ice area where the game screen starts to the stand area,
// in some 8 seconds: ice mined and bought, the recipe and the price stepped, a tree bought and
// the first (bareFirstTree) watered and picked, a purchase in the shop and at the fountain, the
// advertisements, the options and the quit question.
std::string everyPanel();

// A season of real play: the stocked save continued, the recipe tapped up to 7 lemons and 9
// sugar, all three advertisements bought every fifth day, 29 day ends (each with its save)
// and the season's end with its fade to the result.
std::string seasonScript();
// Its parts: the recipe tapped up, from the game screen's start; all three advertisements
// bought, from the stand area and back to it (each runs five days).
std::string recipeTappedUp();
std::string advertisementsBought();
// The simulated seconds that p_script's waits and frames add up to.
double simulatedSeconds(const std::string &p_script);

// "1920x1080".
std::string sizeName(engine::Size p_size);

// Runs p_script with the game's automation hooks; false (after a line on stderr) on an error.
bool runScript(const std::string &p_script, const std::string &p_name);

// Whether screen p_number (a SceneNumber), its layer named p_name, is on screen, its fade over.
bool screenShown(int p_number, std::string_view p_name);
// Whether the main menu is on screen: the splash, which startGame leaves running, has faded to it.
bool menuShown();
// Whether the season's result is on screen, its fade over.
bool seasonResultShown();

// The game screen when it is the running scene's, else null.
GameScene *runningGame();

// A folder for benchmark data: on tmpfs when p_tmpfs and /dev/shm exists, else under the build
// tree (the work disk). Emptied.
std::filesystem::path dataFolder(const std::string &p_name, bool p_tmpfs);

} // namespace zest::bench
