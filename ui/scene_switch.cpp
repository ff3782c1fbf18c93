/*
 * Looks up a screen's factory in one table and hands the scene it makes to the director. Factories
 * must be installed first: an empty slot yields null, and the running scene then stays.
 */
#include "scene_switch.h"

#include "engine/log.h"
#include "engine/scene_director.h"

#include <array>

namespace zest {

namespace {

// The size comes from kCredits, so that must stay the last enumerator or later screens would index
// past the end.
std::array<SceneFactory, size_t(Screen::kCredits) + 1> &factories() {
	static std::array<SceneFactory, size_t(Screen::kCredits) + 1> table;
	return table;
}

} // namespace

void setSceneFactory(Screen p_screen, SceneFactory p_factory) { factories()[size_t(p_screen)] = std::move(p_factory); }

engine::RefPtr<engine::Scene> makeScene(Screen p_screen) {
	const SceneFactory &factory = factories()[size_t(p_screen)];
	if (!factory) {
		engine::log::error("screens", "no factory for screen ", int(p_screen), ": call installScreens() at start-up");
		return nullptr;
	}
	return factory();
}

void switchScene(Screen p_screen, float p_seconds) {
	if (engine::RefPtr<engine::Scene> next = makeScene(p_screen)) {
		engine::SceneDirector::getInstance().replaceScene(next, p_seconds);
	}
}

engine::RefPtr<engine::Scene> sceneHolding(const engine::RefPtr<engine::Node> &p_screen, int p_tag) {
	engine::RefPtr<engine::Scene> scene = engine::Scene::create();
	if (p_screen) {
		scene->addChild(p_screen, 0, p_tag);
	}
	return scene;
}

} // namespace zest
