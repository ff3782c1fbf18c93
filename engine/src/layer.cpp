/*
 * Draws background layers, which start at the visible size: one is filled with a plain colour, the
 * other stretches a gradient picture over itself. Each create function builds the object, runs its
 * init step and returns null when that step fails. Colour and opacity live in the node, so a draw
 * uses their present values. Gradient pictures come from a shared cache.
 */
#include "engine/layer.h"

#include "backend.h"
#include "engine/log.h"
#include "engine/render_context.h"
#include "engine/scene_director.h"

#include <map>
#include <tuple>

namespace engine {
namespace {

// Gradient pictures are shared by every layer with the same colours and direction.
RefPtr<Texture> gradientTexture(Color4B p_start, Color4B p_end, Vec2 p_direction) {
	using Key = std::tuple<uint32_t, uint32_t, float, float>;
	// The cache holds a reference of its own, so a picture stays loaded even when no layer shows
	// it. A failed picture is not entered, so the next request tries again.
	static std::map<Key, RefPtr<Texture>> cache;
	auto pack = [](Color4B p_c) { return (uint32_t(p_c.r) << 24) | (uint32_t(p_c.g) << 16) | (uint32_t(p_c.b) << 8) | p_c.a; };
	const Key key{pack(p_start), pack(p_end), p_direction.x, p_direction.y};
	if (auto found = cache.find(key); found != cache.end()) {
		return found->second;
	}
	backend::Image *image = backend::createGradientImage(p_start, p_end, p_direction);
	if (!image) {
		return nullptr;
	}
	RefPtr<Texture> texture(new Texture("(gradient)", image, false));
	cache.emplace(key, texture);
	return texture;
}

void drawStretched(RenderContext &p_context, Texture &p_texture, const Node &p_node, const Affine &p_world, Color4B p_tint) {
	// Half a pixel in from the edges, so linear filtering never blends in the far side.
	const float w = float(p_texture.getWidth());
	const float h = float(p_texture.getHeight());
	// A 256-pixel side is read from 0.5 over a length of 255, ending at 255.5. A side of one pixel
	// is taken whole, since the inset would leave it no length.
	const Rect source{{w > 1 ? 0.5f : 0.0f, h > 1 ? 0.5f : 0.0f}, {w > 1 ? w - 1 : w, h > 1 ? h - 1 : h}};
	p_context.drawTexture(p_texture, source, {{0, 0}, p_node.getContentSize()}, p_world, p_tint);
}

} // namespace

// With the anchor at the corner, a position places the layer's corner, while the central pivot
// keeps scaling and turning about its middle. The size is read once, here.
Layer::Layer() {
	setAnchorPoint({0, 0});
	setPivotPoint({0.5f, 0.5f});
	setContentSize(SceneDirector::getInstance().getVisibleSize());
}

RefPtr<Layer> Layer::create() { return RefPtr<Layer>(new Layer()); }

RefPtr<ColorLayer> ColorLayer::create(Color4B p_color) {
	RefPtr<ColorLayer> layer(new ColorLayer());
	return layer->initWithColor(p_color) ? layer : nullptr;
}

bool ColorLayer::initWithColor(Color4B p_color) {
	setBackdrop(true);
	setColor({p_color.r, p_color.g, p_color.b});
	setOpacity(p_color.a);
	return true;
}

void ColorLayer::draw(RenderContext &p_context, const Affine &p_world) {
	if (getOpacity() > 0) {
		const Color3B c = getColor();
		p_context.fillRect({{0, 0}, getContentSize()}, p_world, {c.r, c.g, c.b, getOpacity()});
	}
}

RefPtr<GradientLayer> GradientLayer::create(Color4B p_start, Color4B p_end, Vec2 p_direction) {
	RefPtr<GradientLayer> layer(new GradientLayer());
	return layer->initWithGradient(p_start, p_end, p_direction) ? layer : nullptr;
}

bool GradientLayer::initWithGradient(Color4B p_start, Color4B p_end, Vec2 p_direction) {
	gradient_ = gradientTexture(p_start, p_end, p_direction);
	if (!gradient_) {
		log::error("layers", "gradient layer: direction (", p_direction.x, ", ", p_direction.y,
				") has no length, or its picture could not be made");
		return false;
	}
	start_ = p_start;
	end_ = p_end;
	setBackdrop(true);
	return true;
}

void GradientLayer::draw(RenderContext &p_context, const Affine &p_world) {
	if (gradient_ && getOpacity() > 0) {
		// The node's colour and opacity tint the shared picture, so fading one layer leaves the
		// others alone.
		const Color3B c = getColor();
		drawStretched(p_context, *gradient_, *this, p_world, {c.r, c.g, c.b, getOpacity()});
	}
}

} // namespace engine
