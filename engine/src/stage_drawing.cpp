#include "stage_drawing.h"

#include "engine/node.h"
#include "engine/render_context.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kFlat = 1e-5f;
// A strip is read from a sliver around the middle of its pictures' pixel, so a renderer's
// smoothing mixes in at most 1/128 of the pixels beside it, which the clip hides.
constexpr float kSliver = 1.0f / 64;

enum class Edge { Left, Right, Bottom, Top };

// Where an upright, unmirrored draw lands on screen; false for any other.
bool uprightBox(const Rect &p_local, const Affine &p_world, Rect &r_box) {
	if (std::fabs(p_world.b) > kFlat || std::fabs(p_world.c) > kFlat || p_world.a <= 0 || p_world.d <= 0) {
		return false;
	}
	r_box = {{p_world.a * p_local.origin.x + p_world.tx, p_world.d * p_local.origin.y + p_world.ty},
			{p_world.a * p_local.size.width, p_world.d * p_local.size.height}};
	return r_box.size.width > 0 && r_box.size.height > 0;
}

// The middle of the source pixel at p_at (0 to 1) along a source span, kept inside the span.
float pixelMiddle(float p_origin, float p_length, float p_at) {
	const float first = std::floor(p_origin);
	const float last = std::max(first, std::ceil(p_origin + p_length) - 1);
	return std::clamp(std::floor(p_origin + p_at * p_length), first, last) + 0.5f;
}

// Draws what a backdrop draws as its strip along one edge of the stage, stretched over the
// margin beyond it: a column of its picture for the left and right edges, a row for the
// bottom and top. Draws that do not cover the stage's outermost pixels there give nothing.
class EdgeContext : public RenderContext {
public:
	EdgeContext(RenderContext &p_into, Edge p_edge, const Rect &p_stage, const Rect &p_margin)
			: into_(p_into), edge_(p_edge), margin_(p_margin) {
		const float x0 = p_stage.origin.x, y0 = p_stage.origin.y;
		const float x1 = x0 + p_stage.size.width, y1 = y0 + p_stage.size.height;
		const float lines[4] = {x0 + 0.5f, x1 - 0.5f, y0 + 0.5f, y1 - 0.5f};
		line_ = lines[int(p_edge)];
	}

	void drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
			Color4B p_tint) override {
		Rect box;
		float at = 0;
		if (!uprightBox(p_local, p_world, box) || !reaches(box, at)) {
			return;
		}
		Rect source = p_source;
		if (across()) {
			source.origin.x = pixelMiddle(p_source.origin.x, p_source.size.width, at) - kSliver / 2;
			source.size.width = kSliver;
		} else {
			source.origin.y = pixelMiddle(p_source.origin.y, p_source.size.height, at) - kSliver / 2;
			source.size.height = kSliver;
		}
		into_.drawTexture(p_texture, source, strip(box), Affine::identity(), p_tint);
	}

	void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) override {
		Rect box;
		float at = 0;
		if (uprightBox(p_local, p_world, box) && reaches(box, at)) {
			into_.fillRect(strip(box), Affine::identity(), p_color);
		}
	}

	// Particles and the fade are never part of a backdrop.
	void drawBatch(Texture &, const BatchVertex *, int) override {}
	void fillView(Color4B) override {}
	Rect viewRect() const override { return into_.viewRect(); }
	Rect clipRect() const override { return into_.clipRect(); }
	bool mayMake() const override { return into_.mayMake(); }

private:
	bool across() const { return edge_ == Edge::Left || edge_ == Edge::Right; }

	// Whether p_box covers the stage's outermost pixels along the edge, and where: the
	// fraction of the box from its left (columns) or its top (rows, read downwards).
	bool reaches(const Rect &p_box, float &r_at) const {
		const float low = across() ? p_box.origin.x : p_box.origin.y;
		const float high = low + (across() ? p_box.size.width : p_box.size.height);
		if (line_ < low || line_ > high) {
			return false;
		}
		r_at = across() ? (line_ - low) / (high - low) : (high - line_) / (high - low);
		return true;
	}

	// The box carried across the margin: its extent along the edge, the margin's across it.
	Rect strip(const Rect &p_box) const {
		if (across()) {
			return {{margin_.origin.x, p_box.origin.y}, {margin_.size.width, p_box.size.height}};
		}
		return {{p_box.origin.x, margin_.origin.y}, {p_box.size.width, margin_.size.height}};
	}

	RenderContext &into_;
	Edge edge_;
	Rect margin_;
	float line_ = 0;
};

// The part of a margin that a backdrop drawn under p_clip may continue into: none when the
// clip stops short of the stage's edge on that side, else the margin narrowed along the edge
// to the clip's extent, so that a clipped area's floor goes no further than the area.
bool marginReach(Edge p_edge, const Rect &p_margin, const Rect &p_stage, const Rect &p_clip, Rect &r_reach) {
	const float left = p_clip.origin.x, right = left + p_clip.size.width;
	const float bottom = p_clip.origin.y, top = bottom + p_clip.size.height;
	const float x0 = p_stage.origin.x, y0 = p_stage.origin.y;
	const float x1 = x0 + p_stage.size.width, y1 = y0 + p_stage.size.height;
	const bool meets[4] = {left <= x0 + 0.5f, right >= x1 - 0.5f, bottom <= y0 + 0.5f, top >= y1 - 0.5f};
	if (!meets[int(p_edge)] || right <= left || top <= bottom) {
		return false;
	}
	r_reach = p_margin;
	if (p_edge == Edge::Left || p_edge == Edge::Right) {
		r_reach.origin.y = std::max(bottom, p_margin.origin.y);
		r_reach.size.height = std::min(top, p_margin.origin.y + p_margin.size.height) - r_reach.origin.y;
	} else {
		r_reach.origin.x = std::max(left, p_margin.origin.x);
		r_reach.size.width = std::min(right, p_margin.origin.x + p_margin.size.width) - r_reach.origin.x;
	}
	return r_reach.size.width > 0 && r_reach.size.height > 0;
}

} // namespace

void StageDrawing::draw(RenderContext &p_context, Node &p_root, const Rect &p_stage, Size p_frame) {
	const float x0 = p_stage.origin.x, y0 = p_stage.origin.y;
	const float x1 = x0 + p_stage.size.width, y1 = y0 + p_stage.size.height;
	if (x0 <= 0 && y0 <= 0 && x1 >= p_frame.width && y1 >= p_frame.height) {
		drawTree(p_context, p_root);
		return;
	}
	Affine offset = Affine::identity();
	offset.tx = x0;
	offset.ty = y0;
	backdrops_.clear();
	p_context.setClip(p_stage);
	drawTree(p_context, p_root, offset, &backdrops_);
	struct Margin {
		Edge edge;
		Rect area;
	};
	const Margin margins[4] = {{Edge::Left, {{0, 0}, {x0, p_frame.height}}},
			{Edge::Right, {{x1, 0}, {p_frame.width - x1, p_frame.height}}}, {Edge::Bottom, {{0, 0}, {p_frame.width, y0}}},
			{Edge::Top, {{0, y1}, {p_frame.width, p_frame.height - y1}}}};
	for (const Margin &margin : margins) {
		if (margin.area.size.width <= 0 || margin.area.size.height <= 0) {
			continue;
		}
		EdgeContext edge(p_context, margin.edge, p_stage, margin.area);
		for (const Backdrop &backdrop : backdrops_) {
			Rect reach;
			if (marginReach(margin.edge, margin.area, p_stage, backdrop.clip, reach)) {
				p_context.setClip(reach);
				backdrop.node->draw(edge, backdrop.world);
			}
		}
	}
	p_context.clearClip();
}

} // namespace engine
