// The game's screens by the names scripts give them, and the one place that knows every screen
// class: installScreens hands their factories to the screen switch (ui/scene_switch.h), through
// which the screens lead to each other without naming each other.
#pragma once

#include "ui/scene_switch.h"

#include <span>

namespace zest {

struct ScreenEntry {
	Screen screen;
	const char *scriptName; // as the automation's "scene NAME" command names it
	engine::RefPtr<engine::Scene> (*make)();
};

// Every screen, once.
std::span<const ScreenEntry> screenTable();

// Fills the screen switch's factories; called at start-up, before the first screen is built.
void installScreens();

} // namespace zest
