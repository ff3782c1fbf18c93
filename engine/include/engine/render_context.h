// RenderContext: what a node draws with. The backend implements it over SDL's renderer; a
// node's draw() receives it together with the node's world transform. Rectangles in a
// node's local space are y-up; source rectangles are in picture pixels, y-down.
#pragma once

#include "engine/math.h"

namespace engine {

class Texture;

// One corner of a textured quad in screen space (y up) with its own colour.
struct BatchVertex {
	Vec2 position;
	Vec2 uv; // 0..1, v down
	Color4B color;
};

class RenderContext {
public:
	virtual ~RenderContext() = default;
	// Draws p_source of p_texture over p_local (local space) mapped through p_world, tinted by
	// p_tint (its alpha is the opacity).
	virtual void drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
			Color4B p_tint) = 0;
	// Draws quads of four vertices each (corners in order bottom-left, bottom-right, top-right,
	// top-left) from one texture in one call.
	virtual void drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) = 0;
	// Fills p_local (local space) mapped through p_world with one colour (its alpha is the opacity).
	virtual void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) = 0;
	// Covers the whole view with a colour, whatever the clip (the fade transition's black).
	virtual void fillView(Color4B p_color) = 0;
	// The whole view in screen coordinates.
	virtual Rect viewRect() const = 0;

	// Restricts every draw but fillView to p_clip (screen coordinates, whole pixels) until
	// clearClip; a frame starts without a clip. A context that cannot clip draws everything.
	virtual void setClip(const Rect &p_clip) { (void)p_clip; }
	virtual void clearClip() {}
	// What draws may reach now: the clip, or the whole view; what lies outside is skipped.
	virtual Rect clipRect() const { return viewRect(); }

	// Preparing: until endPreparing, draws write nothing and make only what a later frame will
	// draw from (premultiplied pictures, their copies, labels' pictures), for p_seconds at most,
	// so that a screen coming under a fade costs its first frame no more than another. False
	// where the context cannot prepare (then it must not be drawn into for it).
	virtual bool beginPreparing(double p_seconds) {
		(void)p_seconds;
		return false;
	}
	// Whether a draw may still make a picture now: false once the preparing's time is spent (and
	// what asked is then left unmade).
	virtual bool mayMake() const { return true; }
	// True when everything the draws wanted was made in time.
	virtual bool endPreparing() { return true; }
};

} // namespace engine
