// Leaving a screen for another. The screens never name each other's classes: each asks for the
// screen it leads to by its Screen, and the scene comes from one table of factories that the
// application fills at start-up (installScreens in app/), so that no screen depends on another.
// Main thread only; the table lives as long as the process.
#pragma once

#include "engine/scene.h"

#include <functional>

namespace zest {

// Every screen one can be led to.
enum class Screen {
	kSplash,
	kMenu,
	kNewGame,   // the game screen, a new season
	kSavedGame, // the game screen, the saved season
	kEndOfSeason,
	kTutorial,
	kHighScores,
	kCredits,
};

using SceneFactory = std::function<engine::RefPtr<engine::Scene>()>;

// Installs (or replaces) the factory of p_screen.
void setSceneFactory(Screen p_screen, SceneFactory p_factory);
// A new scene holding a new p_screen; null, with one logged line, when no factory is installed.
engine::RefPtr<engine::Scene> makeScene(Screen p_screen);

// The director replaces the running scene with a new p_screen under a fade through black of
// p_seconds (the old screen fades out in the first half, the new one in during the second). The
// new screen is built before the fade begins. Without a factory for p_screen nothing happens.
void switchScene(Screen p_screen, float p_seconds);

// A new scene with p_screen as its only child (z-order 0, tag p_tag); an empty scene when building
// the screen failed and p_screen is null.
engine::RefPtr<engine::Scene> sceneHolding(const engine::RefPtr<engine::Node> &p_screen, int p_tag = -1);

} // namespace zest
