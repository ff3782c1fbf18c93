// Scene: the root of one screen's tree, the size of the visible area. The director owns
// the running scene (and, during a fade, both scenes); a scene is released when the
// director has replaced it.
#pragma once

#include "engine/node.h"

namespace engine {

class Scene : public Node {
public:
	static RefPtr<Scene> create();
	const char *typeName() const override { return "Scene"; }

protected:
	Scene();
};

} // namespace engine
