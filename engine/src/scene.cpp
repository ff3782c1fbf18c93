/*
 * Builds scenes anchored at {0, 0} and sized to the director's visible size at construction.
 */
#include "engine/scene.h"

#include "engine/scene_director.h"

namespace engine {

Scene::Scene() {
	setAnchorPoint({0, 0});
	setContentSize(SceneDirector::getInstance().getVisibleSize());
}

RefPtr<Scene> Scene::create() { return RefPtr<Scene>(new Scene()); }

} // namespace engine
