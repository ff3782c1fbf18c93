#include "draw_tree.h"

#include "engine/node.h"
#include "engine/render_context.h"

namespace engine {

void drawTree(RenderContext &p_context, Node &p_root) { drawTree(p_context, p_root, Affine::identity()); }

void drawTree(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld, std::vector<Backdrop> *p_backdrops) {
	if (!p_node.isVisible()) {
		return;
	}
	const Affine world = p_parentWorld * p_node.nodeToParentTransform();
	const auto &children = p_node.sortedChildren();
	size_t i = 0;
	for (; i < children.size() && children[i]->getZOrder() < 0; ++i) {
		drawTree(p_context, *children[i], world, p_backdrops);
	}
	p_node.draw(p_context, world);
	if (p_backdrops && p_node.isBackdrop()) {
		p_backdrops->push_back({&p_node, world});
	}
	for (; i < children.size(); ++i) {
		drawTree(p_context, *children[i], world, p_backdrops);
	}
}

} // namespace engine
