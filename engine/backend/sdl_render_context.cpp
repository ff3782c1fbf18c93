/*
 * Draws rectangles, pictures and particle batches through an SDL_Renderer. Callers work with y up
 * from the bottom of the view, and each draw flips y against the output height that beginFrame()
 * reads again, so beginFrame() has to come before a frame's draws. A picture is uploaded to the
 * device on its first visible draw and listed, so that releaseDeviceTextures() can drop it before
 * its renderer is destroyed. On SDL's own software renderer, scaled, turned or tinted pictures go
 * through TransformCache copies instead. The clip is held twice, in clip_ for culling and in SDL
 * for cutting pixels.
 */
#include "sdl_render_context.h"

#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::backend {
namespace {

// Every device texture alive, so a renderer's can be dropped before it is destroyed. Never
// destroyed itself: textures held by other static objects die after it at exit.
std::vector<DeviceTexture *> &liveDeviceTextures() {
	static auto *live = new std::vector<DeviceTexture *>();
	return *live;
}

// Relative tolerance for the right-angle test in drawTexture(); it is multiplied by both axis
// lengths, so large and small pictures are judged alike.
constexpr float kEpsilon = 1e-4f;

} // namespace

// Only takes the pointer off the list and destroys nothing; a pointer that is not listed is
// ignored.
void forgetDeviceTexture(DeviceTexture *p_texture) { std::erase(liveDeviceTextures(), p_texture); }

// Has to run before SDL_DestroyRenderer(), which frees the renderer's textures itself and would
// leave these pointers dangling. The records stay listed with null texture and owner, so a later
// deviceTexture() call uploads into the same record.
void releaseDeviceTextures(SDL_Renderer *p_renderer) {
	for (DeviceTexture *device : liveDeviceTextures()) {
		if (device->owner == p_renderer && device->texture) {
			SDL_DestroyTexture(device->texture);
			device->texture = nullptr;
			device->owner = nullptr;
		}
	}
}

SdlRenderContext::SdlRenderContext(SDL_Renderer *p_renderer) : renderer_(p_renderer) {
	SDL_GetRendererOutputSize(renderer_, &width_, &height_);
	// viewRect() is built from width_ and height_, so the size has to be read first.
	clip_ = viewRect();
	SDL_RendererInfo info;
	// A failed query counts as not software, which leaves the cached-copy paths unused.
	software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderContext::~SdlRenderContext() = default;

void SdlRenderContext::beginFrame(Color4B p_clear) {
	// The output may have changed size since the last frame; clearClip() below takes the new view
	// from these values.
	SDL_GetRendererOutputSize(renderer_, &width_, &height_);
	clearClip();
	SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
	SDL_SetRenderDrawColor(renderer_, p_clear.r, p_clear.g, p_clear.b, p_clear.a);
	SDL_RenderClear(renderer_);
	drawCalls_ = 0;
	// The cache hears of a frame's end here, at the start of the next one, so the first call comes
	// before any drawing.
	transformCache_.endFrame();
}

void SdlRenderContext::fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) {
	if (p_color.a == 0) {
		return;
	}
	const Vec2 a = p_world.apply(p_local.origin);
	const Vec2 b = p_world.apply({p_local.origin.x + p_local.size.width, p_local.origin.y + p_local.size.height});
	// An opaque colour replaces what is under it, so blending can be skipped.
	const SDL_BlendMode blend = p_color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
	++drawCalls_;
	// Without turn or shear the two opposite corners describe the whole rectangle. The min, max
	// and fabs keep it valid under negative scales: with a height of 600, y from 100 to 150
	// becomes top 450, height 50.
	if (std::fabs(p_world.b) < 1e-6f && std::fabs(p_world.c) < 1e-6f) {
		const SDL_FRect area{std::min(a.x, b.x), float(height_) - std::max(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
		SDL_SetRenderDrawBlendMode(renderer_, blend);
		SDL_SetRenderDrawColor(renderer_, p_color.r, p_color.g, p_color.b, p_color.a);
		SDL_RenderFillRectF(renderer_, &area);
		return;
	}
	// Turned: two flat-coloured triangles (rare; no layer of the game turns).
	Vec2 corners[4];
	transformedCorners(p_local, p_world, corners);
	const SDL_Color color{p_color.r, p_color.g, p_color.b, p_color.a};
	SDL_Vertex quad[4];
	for (int i = 0; i < 4; ++i) {
		quad[i] = {{corners[i].x, float(height_) - corners[i].y}, color, {0, 0}};
	}
	static const int order[6] = {0, 1, 2, 0, 2, 3};
	SDL_RenderGeometry(renderer_, nullptr, quad, 4, order, 6);
}

void SdlRenderContext::blitCopy(const TransformCache::Copy &p_copy, float p_left, float p_top) {
	// The copy carries its tint; it is blitted unmodulated.
	const SDL_Rect source{0, 0, p_copy.width, p_copy.height};
	// Whole-pixel placement at the copy's own size means that SDL does not resample it.
	const SDL_Rect destination{int(std::lround(p_left + p_copy.offsetX)), int(std::lround(p_top + p_copy.offsetY)), p_copy.width,
			p_copy.height};
	SDL_RenderCopy(renderer_, p_copy.texture, &source, &destination);
}

Rect SdlRenderContext::viewRect() const { return {{0, 0}, {float(width_), float(height_)}}; }

void SdlRenderContext::setClip(const Rect &p_clip) {
	// The edges are rounded, not the size, so clips that share an edge neither overlap nor leave a
	// gap. Origin 10.4 with width 20.2 gives edges 10 and 31, a width of 21.
	const int x0 = int(std::lround(p_clip.origin.x)), x1 = int(std::lround(p_clip.origin.x + p_clip.size.width));
	const int y0 = int(std::lround(p_clip.origin.y)), y1 = int(std::lround(p_clip.origin.y + p_clip.size.height));
	// An empty or reversed clip gets size zero here, and this is what the draws cull against; the
	// rectangle given to SDL is kept at one pixel or more.
	clip_ = {{float(x0), float(y0)}, {float(std::max(0, x1 - x0)), float(std::max(0, y1 - y0))}};
	// SDL takes an empty clip rectangle as none.
	const SDL_Rect area{x0, height_ - y1, std::max(1, x1 - x0), std::max(1, y1 - y0)};
	SDL_RenderSetClipRect(renderer_, &area);
	clipping_ = true;
}

void SdlRenderContext::clearClip() {
	// Set even when no clip is active, because beginFrame() may just have read a new size.
	clip_ = viewRect();
	if (clipping_) {
		SDL_RenderSetClipRect(renderer_, nullptr);
		clipping_ = false;
	}
}

// Returns the texture for this renderer, uploading it when there is none or when it belongs to
// another renderer. Null means no image or a failed upload; a failed upload is tried again on the
// next call, as texture stays null.
SDL_Texture *SdlRenderContext::deviceTexture(Texture &p_texture) {
	DeviceTexture *device = p_texture.deviceTexture;
	if (device && device->texture && device->owner == renderer_) {
		return device->texture;
	}
	if (!p_texture.image() || !p_texture.image()->surface) {
		return nullptr;
	}
	if (!device) {
		device = new DeviceTexture{};
		p_texture.deviceTexture = device;
		liveDeviceTextures().push_back(device);
	} else if (device->texture) {
		// This texture belongs to another renderer, which must still exist or have gone through
		// releaseDeviceTextures(), which nulls the pointer.
		SDL_DestroyTexture(device->texture);
	}
	bool owned = false;
	// SDL_BLENDMODE_BLEND multiplies colour by alpha itself, so premultiplied pixels uploaded as
	// they are would be darkened twice. owned says whether the surface must be freed here; the
	// texture keeps its own copy of the pixels.
	SDL_Surface *straight = straightSurface(*p_texture.image(), owned);
	device->texture = straight ? SDL_CreateTextureFromSurface(renderer_, straight) : nullptr;
	if (owned) {
		SDL_FreeSurface(straight);
	}
	device->owner = renderer_;
	if (device->texture) {
		SDL_SetTextureBlendMode(device->texture, SDL_BLENDMODE_BLEND);
		SDL_SetTextureScaleMode(device->texture, SDL_ScaleModeLinear);
	}
	return device->texture;
}

void SdlRenderContext::drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
		Color4B p_tint) {
	if (p_tint.a == 0 || p_local.size.width <= 0 || p_local.size.height <= 0) {
		return;
	}
	Vec2 corners[4];
	transformedCorners(p_local, p_world, corners);
	// Culled before deviceTexture(), so a picture that is never in view is never uploaded.
	if (!boundingBox(corners, 4).intersects(clip_)) {
		return;
	}
	SDL_Texture *texture = deviceTexture(p_texture);
	if (!texture) {
		return;
	}
	++drawCalls_;

	// Source pixels (y down) to screen pixels (y down).
	const float ku = p_local.size.width / std::max(p_source.size.width, 1e-6f);
	const float kv = p_local.size.height / std::max(p_source.size.height, 1e-6f);
	// Source and screen both run y down while the world runs y up, so the two flips cancel in m11
	// and leave a minus in m01 and m10. A 50-pixel source drawn 100 wide under a world scale of 2
	// has ku = 2 and m00 = 4.
	const float m00 = p_world.a * ku, m01 = -p_world.c * kv, m10 = -p_world.b * ku, m11 = p_world.d * kv;
	const bool oneToOne = std::fabs(m00 - 1) < 1e-4f && std::fabs(m11 - 1) < 1e-4f && std::fabs(m01) < 1e-4f && std::fabs(m10) < 1e-4f;
	const bool tinted = !(p_tint == Color4B{255, 255, 255, 255});
	if (software_ && (!oneToOne || tinted)) {
		// Without a copy, control falls through to the direct SDL draw below.
		if (const TransformCache::Copy *copy =
						transformCache_.find(renderer_, p_texture, p_source, m00, m01, m10, m11, p_tint, false)) {
			// Corner 3 is the picture's top left, as the texture coordinates of the quad below
			// show.
			blitCopy(*copy, corners[3].x, float(height_) - corners[3].y);
			return;
		}
	}
	// Modulation stays on the texture between draws, so it is set each time.
	SDL_SetTextureColorMod(texture, p_tint.r, p_tint.g, p_tint.b);
	SDL_SetTextureAlphaMod(texture, p_tint.a);
	SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

	const float scaleX = std::sqrt(p_world.a * p_world.a + p_world.b * p_world.b);
	const float scaleY = std::sqrt(p_world.c * p_world.c + p_world.d * p_world.d);
	// The dot product of the two axes is zero when they are at right angles; a negative
	// determinant means mirrored. Either a shear or a mirror needs the triangles.
	const float orthogonality = p_world.a * p_world.c + p_world.b * p_world.d;
	const float determinant = p_world.a * p_world.d - p_world.b * p_world.c;
	const bool wholePixels = p_source.size.width >= 1 && p_source.size.height >= 1;
	if (wholePixels && scaleX > 0 && scaleY > 0 && std::fabs(orthogonality) <= kEpsilon * scaleX * scaleY && determinant > 0) {
		// Rotation and positive scales only: one blit.
		const double clockwise = std::atan2(-p_world.b, p_world.a) * 180.0 / std::numbers::pi;
		// SDL turns a blit about the middle of its destination, so the unturned rectangle is laid
		// around the transformed centre. For a = 0, b = 1, a quarter turn anticlockwise, clockwise
		// is -90.
		const Vec2 centre = p_world.apply({p_local.origin.x + p_local.size.width / 2, p_local.origin.y + p_local.size.height / 2});
		const float w = p_local.size.width * scaleX;
		const float h = p_local.size.height * scaleY;
		const SDL_FRect destination{centre.x - w / 2, float(height_) - centre.y - h / 2, w, h};
		// SDL takes whole source pixels only, hence the rounding here and the one-pixel minimum in
		// wholePixels.
		const SDL_Rect source{int(std::floor(p_source.origin.x)), int(std::floor(p_source.origin.y)),
				std::max(1, int(std::lround(p_source.size.width))), std::max(1, int(std::lround(p_source.size.height)))};
		const bool turned = std::fabs(clockwise) >= 1e-3;
		if (turned) {
			SDL_RenderCopyExF(renderer_, texture, &source, &destination, clockwise, nullptr, SDL_FLIP_NONE);
		} else {
			SDL_RenderCopyF(renderer_, texture, &source, &destination);
		}
		return;
	}

	// Sheared, mirrored or read from less than a pixel: two textured triangles.
	int tw = 1, th = 1;
	SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
	const float u0 = p_source.origin.x / float(tw), u1 = (p_source.origin.x + p_source.size.width) / float(tw);
	const float v0 = p_source.origin.y / float(th), v1 = (p_source.origin.y + p_source.size.height) / float(th);
	const SDL_Color color{255, 255, 255, 255};
	// Colour and alpha modulation of the texture apply to geometry too.
	SDL_Vertex quad[4] = {{{corners[0].x, float(height_) - corners[0].y}, color, {u0, v1}},
			{{corners[1].x, float(height_) - corners[1].y}, color, {u1, v1}},
			{{corners[2].x, float(height_) - corners[2].y}, color, {u1, v0}},
			{{corners[3].x, float(height_) - corners[3].y}, color, {u0, v0}}};
	static const int order[6] = {0, 1, 2, 0, 2, 3};
	SDL_RenderGeometry(renderer_, texture, quad, 4, order, 6);
}

void SdlRenderContext::drawBatchInSoftware(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	// Software triangles cost tens of nanoseconds a pixel; a quantised pre-turned copy per
	// particle (4-pixel sizes, 10-degree turns) blits many times faster and looks the same
	// at the size and speed particles move.
	const float tw = float(p_texture.getWidth());
	const float th = float(p_texture.getHeight());
	const Rect source{{0, 0}, {tw, th}};
	// The batch counts once, however many of its particles are culled.
	++drawCalls_;
	for (int q = 0; q < p_quadCount; ++q) {
		// Four vertices make a particle: 0 to 1 gives its side and direction, 0 and 2 are opposite
		// corners. It is drawn as a square in the colour of vertex 0.
		const BatchVertex *quad = p_vertices + q * 4;
		const Vec2 along = quad[1].position - quad[0].position;
		const Vec2 centre = (quad[0].position + quad[2].position) * 0.5f;
		// A side of 13 becomes 12 and one of 14 becomes 16; anything smaller becomes 4.
		const float size = std::max(4.0f, std::round(along.length() / 4) * 4);
		// Off the frame: no copy is looked up or made.
		const float reach = size * 0.7072f;
		const float clipLeft = clip_.origin.x, clipRight = clipLeft + clip_.size.width;
		const float clipBottom = clip_.origin.y, clipTop = clipBottom + clip_.size.height;
		// reach is just over half the square's diagonal, so the test holds at any turn: size 12
		// reaches about 8.5.
		if (centre.x + reach < clipLeft || centre.x - reach > clipRight || centre.y + reach < clipBottom ||
				centre.y - reach > clipTop) {
			continue;
		}
		const float step = 10.0f;
		// The minus turns the y-up direction into a y-down angle; 47 degrees becomes 50.
		const float degrees = std::round(float(std::atan2(-along.y, along.x) * 180.0 / std::numbers::pi) / step) * step;
		const float radians = degrees * float(std::numbers::pi / 180.0);
		const float cosine = std::cos(radians), sine = std::sin(radians);
		const float su = size / tw, sv = size / th;
		// Screen y down: x' = cos·u·su − sin·v·sv, y' = sin·u·su + cos·v·sv.
		const TransformCache::Copy *copy =
				transformCache_.find(renderer_, p_texture, source, cosine * su, -sine * sv, sine * su, cosine * sv, quad[0].color, true);
		if (!copy) {
			continue;
		}
		// The copy is placed by where the picture's top-left corner lands.
		const float halfU = size / 2, halfV = size / 2;
		// The top-left corner is half a side left of and above the centre, turned with the
		// picture. Unturned at size 16, that is 8 pixels each way.
		const float left = centre.x - (cosine * halfU - sine * halfV);
		const float top = float(height_) - centre.y - (sine * halfU + cosine * halfV);
		blitCopy(*copy, left, top);
	}
}

void SdlRenderContext::drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	if (p_quadCount <= 0) {
		return;
	}
	if (software_ && p_texture.image()) {
		drawBatchInSoftware(p_texture, p_vertices, p_quadCount);
		return;
	}
	SDL_Texture *texture = deviceTexture(p_texture);
	if (!texture) {
		return;
	}
	// Undoes the tint that drawTexture() may have left on the same texture; here the vertices
	// carry the colour.
	SDL_SetTextureColorMod(texture, 255, 255, 255);
	SDL_SetTextureAlphaMod(texture, 255);
	const size_t vertexCount = size_t(p_quadCount) * 4;
	// The buffers only grow. The index pattern does not depend on the batch, so a smaller one
	// reuses the front of it; quad 1 is 4, 5, 6, 4, 6, 7.
	if (vertices_.size() < vertexCount) {
		vertices_.resize(vertexCount);
		indices_.resize(size_t(p_quadCount) * 6);
		for (int q = 0; q < p_quadCount; ++q) {
			const int base = q * 4;
			const int at = q * 6;
			indices_[size_t(at)] = base;
			indices_[size_t(at + 1)] = base + 1;
			indices_[size_t(at + 2)] = base + 2;
			indices_[size_t(at + 3)] = base;
			indices_[size_t(at + 4)] = base + 2;
			indices_[size_t(at + 5)] = base + 3;
		}
	}
	for (size_t i = 0; i < vertexCount; ++i) {
		const BatchVertex &in = p_vertices[i];
		vertices_[i] = {{in.position.x, float(height_) - in.position.y}, {in.color.r, in.color.g, in.color.b, in.color.a},
				{in.uv.x, in.uv.y}};
	}
	++drawCalls_;
	// The counts are this batch's own, since the buffers may hold more from a larger one.
	SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertexCount), indices_.data(), p_quadCount * 6);
}

// Covers the whole view whatever the clip, then puts the clip back. clip_ already has whole-pixel
// edges, so setClip() restores it unchanged.
void SdlRenderContext::fillView(Color4B p_color) {
	const Rect clip = clip_;
	const bool clipping = clipping_;
	clearClip();
	SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
	SDL_SetRenderDrawColor(renderer_, p_color.r, p_color.g, p_color.b, p_color.a);
	SDL_RenderFillRect(renderer_, nullptr);
	++drawCalls_;
	if (clipping) {
		setClip(clip);
	}
}

} // namespace engine::backend
