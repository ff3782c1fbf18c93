// The desktop launcher: reads the command line, finds the assets, starts the platform with
// the application object, then either plays in a window or runs a headless script.
#pragma once

#include "script_runner.h"

#include <string>
#include <vector>

namespace zest {

// Exit status: 0 normally, 1 when the game cannot start (no asset folder, no display, a data
// folder that cannot be its own), 2 for wrong arguments or a failing script.
int runLauncher(const std::vector<std::string> &p_arguments);

// What scripts reach of the game: its scenes by script name and its scene number. Benchmarks
// run scripts in their own process with these, as the launcher does.
AutomationHooks automationHooks();

} // namespace zest
