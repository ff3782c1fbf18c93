#include "scene_switch.h"

#include "engine/scene_director.h"

namespace zest {

void switchScene(const engine::RefPtr<engine::Scene> &p_next, float p_seconds) {
	engine::SceneDirector::getInstance().replaceScene(p_next, p_seconds);
}

engine::RefPtr<engine::Scene> sceneHolding(const engine::RefPtr<engine::Node> &p_screen, int p_tag) {
	engine::RefPtr<engine::Scene> scene = engine::Scene::create();
	if (p_screen) {
		scene->addChild(p_screen, 0, p_tag);
	}
	return scene;
}

} // namespace zest
