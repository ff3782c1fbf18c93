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
	const float x0 = std::round(std::max(p_a.origin.x, p_b.origin.x));
	const float y0 = std::round(std::max(p_a.origin.y, p_b.origin.y));
	const float x1 = std::round(std::min(p_a.origin.x + p_a.size.width, p_b.origin.x + p_b.size.width));
	const float y1 = std::round(std::min(p_a.origin.y + p_a.size.height, p_b.origin.y + p_b.size.height));
	return {{x0, y0}, {std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
}

void drawPlaced(RenderContext &p_context, Node &p_node, const Affine &p_world, std::vector<Backdrop> *p_backdrops);
void drawClipped(RenderContext &p_context, Node &p_node, const Affine &p_world, std::vector<Backdrop> *p_backdrops);
bool drawnFlattened(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld);

} // namespace

void drawTree(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld, std::vector<Backdrop> *p_backdrops) {
	if (!p_node.isVisible()) {
		return;
	}
	if (p_node.isFlattenedWhileScaled() && (p_node.getScaleX() != 1 || p_node.getScaleY() != 1) &&
			drawnFlattened(p_context, p_node, p_parentWorld)) {
		return;
	}
	drawPlaced(p_context, p_node, p_parentWorld * p_node.nodeToParentTransform(), p_backdrops);
}

namespace {

// Grows r_bounds (r_any: whether it holds anything yet) by the content of p_node's visible
// subtree under p_world.
void addSubtreeBounds(const Node &p_node, const Affine &p_world, Rect &r_bounds, bool &r_any) {
	const Size size = p_node.getContentSize();
	if (size.width > 0 && size.height > 0) {
		const Rect box = p_node.worldBounds(p_world);
		if (!r_any) {
			r_bounds = box;
			r_any = true;
		} else {
			const float x0 = std::min(r_bounds.origin.x, box.origin.x), y0 = std::min(r_bounds.origin.y, box.origin.y);
			const float x1 = std::max(r_bounds.origin.x + r_bounds.size.width, box.origin.x + box.size.width);
			const float y1 = std::max(r_bounds.origin.y + r_bounds.size.height, box.origin.y + box.size.height);
			r_bounds = {{x0, y0}, {x1 - x0, y1 - y0}};
		}
	}
	for (const auto &child : p_node.getChildren()) {
		if (child->isVisible()) {
			addSubtreeBounds(*child, p_world * child->nodeToParentTransform(), r_bounds, r_any);
		}
	}
}

bool drawnFlattened(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld) {
	struct Painting {
		Node *node;
		Affine rest;
	} painting{&p_node, p_parentWorld * p_node.nodeToParentTransform(1, 1)};
	Rect bounds;
	bool any = false;
	addSubtreeBounds(p_node, painting.rest, bounds, any);
	if (!any || !painting.rest.invertible()) {
		return false;
	}
	// Antialiased edges and outlines reach a little past the content.
	constexpr float kEdge = 2;
	bounds = {{bounds.origin.x - kEdge, bounds.origin.y - kEdge}, {bounds.size.width + 2 * kEdge, bounds.size.height + 2 * kEdge}};
	Flattening flattening;
	flattening.subtree = &p_node;
	flattening.bounds = bounds;
	flattening.toNow = p_parentWorld * p_node.nodeToParentTransform() * painting.rest.inverse();
	flattening.paint = [](void *p_with, RenderContext &p_into, const Affine &p_shift) {
		const Painting &with = *static_cast<const Painting *>(p_with);
		drawPlaced(p_into, *with.node, p_shift * with.rest, nullptr);
	};
	flattening.paintWith = &painting;
	return p_context.drawFlattened(flattening);
}

void drawPlaced(RenderContext &p_context, Node &p_node, const Affine &world, std::vector<Backdrop> *p_backdrops) {
	if (const Rect *clip = p_node.getClipRect()) {
		const Rect outer = p_context.clipRect();
		Vec2 corners[4];
		transformedCorners(*clip, world, corners);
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

void drawClipped(RenderContext &p_context, Node &p_node, const Affine &world, std::vector<Backdrop> *p_backdrops) {
	const auto &children = p_node.getChildren();
	size_t i = 0;
	for (; i < children.size() && children[i]->getZOrder() < 0; ++i) {
		drawTree(p_context, *children[i], world, p_backdrops);
	}
	p_node.draw(p_context, world);
	if (p_backdrops && p_node.isBackdrop()) {
		p_backdrops->push_back({&p_node, world, p_context.clipRect()});
	}
	for (; i < children.size(); ++i) {
		drawTree(p_context, *children[i], world, p_backdrops);
	}
}

} // namespace

} // namespace engine
