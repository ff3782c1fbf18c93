// Layers: full-screen nodes. A layer's content size is the visible size; it sits with its
// bottom-left corner on its position (anchor (0, 0)) but scales and rotates about its
// centre, so a pop-up made of a layer grows out of the middle of the screen.
//   Layer          draws nothing itself; groups children.
//   ColorLayer     a single colour (its node colour and opacity), drawn as a filled rectangle.
//   GradientLayer  a start colour blending into an end colour along a direction vector;
//                  the start colour lies where the vector comes from, so (0, -1) puts it at
//                  the top. Drawn from a small cached gradient picture stretched over the
//                  layer, never from per-vertex colours.
// Screen classes derive from GradientLayer and call initWithGradient first in their build.
// Colour and gradient layers are backdrops (Node::setBackdrop): a screen's background goes
// on past the stage to the window's edges.
#pragma once

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class Layer : public Node {
public:
	static RefPtr<Layer> create();
	const char *typeName() const override { return "Layer"; }

protected:
	Layer();
};

class ColorLayer : public Layer {
public:
	static RefPtr<ColorLayer> create(Color4B p_color);
	const char *typeName() const override { return "ColorLayer"; }
	void draw(RenderContext &p_context, const Affine &p_world) override;

protected:
	ColorLayer() = default;
	bool initWithColor(Color4B p_color);
};

class GradientLayer : public Layer {
public:
	static RefPtr<GradientLayer> create(Color4B p_start, Color4B p_end, Vec2 p_direction);
	const char *typeName() const override { return "GradientLayer"; }
	void draw(RenderContext &p_context, const Affine &p_world) override;
	Color4B getStartColor() const { return start_; }
	Color4B getEndColor() const { return end_; }

protected:
	GradientLayer() = default;
	// Fails for a direction of zero or non-finite length, or when the picture cannot be made.
	bool initWithGradient(Color4B p_start, Color4B p_end, Vec2 p_direction);

private:
	RefPtr<Texture> gradient_;
	Color4B start_;
	Color4B end_;
};

} // namespace engine
