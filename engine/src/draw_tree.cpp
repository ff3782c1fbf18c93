/*
 * Walks a node tree recursively, once to prepare drawing and once to draw. Each drawTree call
 * multiplies the parent's transform by the node's own, narrows the context's clip if the node has
 * one, and leaves the node and its children to drawClipped, which calls drawTree again for each
 * child.
 */
#include "draw_tree.h"

#include "engine/node.h"
#include "engine/render_context.h"

#include <algorithm>
#include <cmath>

namespace engine {

void drawTree(RenderContext &p_context, Node &p_root) { drawTree(p_context, p_root, Affine::identity()); }

void prepareTree(RenderContext &p_context, Node &p_root) {
	p_root.prepareDrawing(p_context);
	for (const auto &child : p_root.getChildren()) {
		prepareTree(p_context, *child);
	}
}

namespace {

// The whole pixels of p_a that lie inside p_b; empty when they do not meet.
Rect pixelIntersection(const Rect &p_a, const Rect &p_b) {
	// Edges are rounded, not sizes, so two clips sharing an edge still meet without a gap or
	// overlap. A span from 2.6 to 5.4 becomes 3 to 5, 2 pixels wide.
	const float x0 = std::round(std::max(p_a.origin.x, p_b.origin.x));
	const float y0 = std::round(std::max(p_a.origin.y, p_b.origin.y));
	const float x1 = std::round(std::min(p_a.origin.x + p_a.size.width, p_b.origin.x + p_b.size.width));
	const float y1 = std::round(std::min(p_a.origin.y + p_a.size.height, p_b.origin.y + p_b.size.height));
	return {{x0, y0}, {std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
}

void drawClipped(RenderContext &p_context, Node &p_node, const Affine &p_world, std::vector<Backdrop> *p_backdrops);

} // namespace

void drawTree(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld, std::vector<Backdrop> *p_backdrops) {
	if (!p_node.isVisible()) {
		return;
	}
	const Affine world = p_parentWorld * p_node.nodeToParentTransform();
	if (const Rect *clip = p_node.getClipRect()) {
		// Saved to be put back after the subtree, so siblings drawn later are not clipped by this
		// node. Intersecting with it means a nested clip can't reach outside its ancestor's.
		const Rect outer = p_context.clipRect();
		Vec2 corners[4];
		transformedCorners(*clip, world, corners);
		// The clip stays upright: a rotated node is clipped to the box around its four transformed
		// corners, which is larger than the turned rectangle.
		const Rect inner = pixelIntersection(boundingBox(corners, 4), outer);
		if (inner.size.width <= 0 || inner.size.height <= 0) {
			return;
		}
		p_context.setClip(inner);
		drawClipped(p_context, p_node, world, p_backdrops);
		p_context.setClip(outer);
		return;
	}
	drawClipped(p_context, p_node, world, p_backdrops);
}

namespace {

void drawClipped(RenderContext &p_context, Node &p_node, const Affine &world, std::vector<Backdrop> *p_backdrops) {
	const auto &children = p_node.getChildren();
	size_t i = 0;
	// Relies on the children being sorted by z: the loop stops at the first one that is not
	// negative, and the second loop goes on from the same index.
	for (; i < children.size() && children[i]->getZOrder() < 0; ++i) {
		drawTree(p_context, *children[i], world, p_backdrops);
	}
	p_node.draw(p_context, world);
	// Recorded right after the node's own drawing, while its clip is still set and before its
	// front children add theirs.
	if (p_backdrops && p_node.isBackdrop()) {
		p_backdrops->push_back({&p_node, world, p_context.clipRect()});
	}
	for (; i < children.size(); ++i) {
		drawTree(p_context, *children[i], world, p_backdrops);
	}
}

} // namespace

} // namespace engine
