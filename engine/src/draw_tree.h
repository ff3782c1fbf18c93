// Draws a node and its subtree: hidden subtrees are skipped, children with z < 0 come
// before their parent, the rest after it, in order of z and then of insertion. A node with a
// clip (Node::setClipRect) narrows the context's clip for itself and its subtree.
#pragma once

#include "engine/math.h"

#include <vector>

namespace engine {

class Node;
class RenderContext;

// A node drawn as part of the backdrop, with the world transform and the clip (screen
// coordinates) it was drawn with; valid while the tree is not changed (during one frame's
// drawing).
struct Backdrop {
	Node *node;
	Affine world;
	Rect clip;
};

void drawTree(RenderContext &p_context, Node &p_root);
// Calls Node::prepareDrawing on p_root and its whole subtree, hidden nodes too.
void prepareTree(RenderContext &p_context, Node &p_root);
// p_backdrops, if given, receives the visible backdrop nodes in the order they were drawn.
void drawTree(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld,
		std::vector<Backdrop> *p_backdrops = nullptr);

} // namespace engine
