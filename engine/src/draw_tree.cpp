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

// Where a subtree's draws land on screen, within the clips they meet, drawing nothing: its
// bounds for a picture of it. Layers as large as the screen draw nothing of their own, and
// particles fly beyond their node, so the draws tell what the nodes' sizes cannot.
class BoundsContext : public RenderContext {
public:
	explicit BoundsContext(const RenderContext &p_view) : view_(p_view.viewRect()), clip_(p_view.clipRect()) {}

	// The box around every draw, or an empty one.
	Rect bounds() const { return any_ ? Rect{{x0_, y0_}, {x1_ - x0_, y1_ - y0_}} : Rect{}; }
	bool any() const { return any_; }

	void drawTexture(Texture &, const Rect &, const Rect &p_local, const Affine &p_world, Color4B p_tint) override {
		if (p_tint.a != 0) {
			addQuad(p_local, p_world);
		}
	}
	void drawBatch(Texture &, const BatchVertex *p_vertices, int p_quadCount) override {
		for (int i = 0; i < 4 * p_quadCount; ++i) {
			add(Rect{p_vertices[i].position, {0, 0}});
		}
	}
	void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) override {
		if (p_color.a != 0) {
			addQuad(p_local, p_world);
		}
	}
	void fillView(Color4B) override { add(view_); }
	Rect viewRect() const override { return view_; }
	void setClip(const Rect &p_clip) override { clip_ = p_clip; }
	void clearClip() override { clip_ = view_; }
	Rect clipRect() const override { return clip_; }

private:
	void addQuad(const Rect &p_local, const Affine &p_world) {
		Vec2 corners[4];
		transformedCorners(p_local, p_world, corners);
		add(boundingBox(corners, 4));
	}
	void add(const Rect &p_box) {
		const float x0 = std::max(p_box.origin.x, clip_.origin.x), y0 = std::max(p_box.origin.y, clip_.origin.y);
		const float x1 = std::min(p_box.origin.x + p_box.size.width, clip_.origin.x + clip_.size.width);
		const float y1 = std::min(p_box.origin.y + p_box.size.height, clip_.origin.y + clip_.size.height);
		if (x1 < x0 || y1 < y0) {
			return;
		}
		if (!any_) {
			x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
			any_ = true;
			return;
		}
		x0_ = std::min(x0_, x0), y0_ = std::min(y0_, y0), x1_ = std::max(x1_, x1), y1_ = std::max(y1_, y1);
	}

	Rect view_;
	Rect clip_;
	bool any_ = false;
	float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

bool drawnFlattened(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld) {
	struct Painting {
		Node *node;
		Affine rest;
	} painting{&p_node, p_parentWorld * p_node.nodeToParentTransform(1, 1)};
	if (!painting.rest.invertible()) {
		return false;
	}
	BoundsContext measured(p_context);
	drawPlaced(measured, p_node, painting.rest, nullptr);
	if (!measured.any()) {
		return true;
	}
	// A resampled edge reaches a pixel past where it lands.
	constexpr float kEdge = 2;
	const Rect bounds = measured.bounds();
	Flattening flattening;
	flattening.subtree = &p_node;
	flattening.bounds = {{bounds.origin.x - kEdge, bounds.origin.y - kEdge}, {bounds.size.width + 2 * kEdge, bounds.size.height + 2 * kEdge}};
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
