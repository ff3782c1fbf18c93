// StageDrawing: draws a scene into the stage of its window. When the stage is the whole
// window the scene is drawn as it is. Otherwise it is drawn moved to the stage's place and
// clipped to it, noting the backdrop nodes it meets (Node::setBackdrop); then each margin,
// clipped to itself, gets those backdrops again, each drawn as the strip of its picture at
// that edge of the stage stretched out to the window's edge. A margin costs its own pixels
// once per backdrop that reaches the edge, never another pass over the scene's. Owned by
// the SceneDirector; the list of backdrops keeps its room from frame to frame, so steady
// frames allocate nothing.
#pragma once

#include "draw_tree.h"
#include "engine/math.h"

#include <vector>

namespace engine {

class Node;
class RenderContext;

class StageDrawing {
public:
	// p_stage and p_frame in window pixels (stage.h).
	void draw(RenderContext &p_context, Node &p_root, const Rect &p_stage, Size p_frame);

private:
	std::vector<Backdrop> backdrops_;
};

} // namespace engine
