// SdlRenderContext: draws nodes with an SDL_Renderer: a window's accelerated one, or (to
// compare with our own software renderer) SDL's software renderer on a surface. Textured quads go through SDL_RenderCopyExF whenever the
// transform is a rotation with positive scales, which the software renderer blits fast;
// anything sheared or mirrored falls back to textured triangles. Quads wholly outside the
// view (or the clip) are skipped. A source narrower than a pixel (a backdrop's strip) is read
// through textured triangles, whose coordinates are not cut to whole pixels. Device copies of textures are made on first use and dropped when the
// renderer is destroyed. Backend only.
#pragma once

#include "engine/render_context.h"
#include "sdl_transform_cache.h"
#include "sdl_types.h"

#include <vector>

namespace engine::backend {

class SdlRenderContext : public RenderContext {
public:
	explicit SdlRenderContext(SDL_Renderer *p_renderer);
	~SdlRenderContext() override;

	void beginFrame(Color4B p_clear);
	void drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
			Color4B p_tint) override;
	void drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) override;
	void fillView(Color4B p_color) override;
	void fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) override;
	Rect viewRect() const override;
	void setClip(const Rect &p_clip) override;
	void clearClip() override;
	Rect clipRect() const override { return clip_; }

	SDL_Renderer *renderer() const { return renderer_; }

	// Draw calls issued since beginFrame, and the software renderer's pre-transformed copies.
	int drawCalls() const { return drawCalls_; }
	size_t cachedCopies() const { return transformCache_.size(); }

private:
	SDL_Texture *deviceTexture(Texture &p_texture);
	void blitCopy(const TransformCache::Copy &p_copy, float p_left, float p_top);
	void drawBatchInSoftware(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount);

	bool software_ = false;
	TransformCache transformCache_;
	SDL_Renderer *renderer_;
	int width_ = 0;
	int height_ = 0;
	// Screen coordinates (y up), whole pixels; the whole view without a clip.
	Rect clip_;
	bool clipping_ = false;
	int drawCalls_ = 0;
	std::vector<SDL_Vertex> vertices_;
	std::vector<int> indices_;
};

// Destroys every device texture made for p_renderer (call before destroying it).
void releaseDeviceTextures(SDL_Renderer *p_renderer);

} // namespace engine::backend
