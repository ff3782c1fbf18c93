// SdlRenderContext: draws nodes with an SDL_Renderer (a window's, or a software renderer
// on an offscreen surface). Textured quads go through SDL_RenderCopyExF whenever the
// transform is a rotation with positive scales, which the software renderer blits fast;
// anything sheared or mirrored falls back to textured triangles. Quads wholly outside the
// view are skipped. Device copies of textures are made on first use and dropped when the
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

	SDL_Renderer *renderer() const { return renderer_; }

	// Benchmarks: keeps every SDL call the context issues from now on, until stopRecording().
	void startRecording();
	void stopRecording();
	// Issues the recorded calls again (every frame recorded), straight to SDL, in a plain loop;
	// returns the seconds it took.
	double replayRecording();
	size_t recordedCalls() const { return recording_.size(); }
	// Draw calls issued since beginFrame (benchmarks compare like with like).
	int drawCalls() const { return drawCalls_; }

private:
	struct RecordedCall {
		enum class Kind { Clear, Copy, CopyEx, Geometry, Fill } kind;
		SDL_Texture *texture = nullptr;
		SDL_Color modulation{};
		SDL_Rect source{};
		SDL_FRect destination{};
		double angle = 0;
		std::vector<SDL_Vertex> vertices;
		std::vector<int> indices;
		SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
	};
	SDL_Texture *deviceTexture(Texture &p_texture);
	void blitCopy(const TransformCache::Copy &p_copy, float p_left, float p_top);
	void drawBatchInSoftware(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount);

	bool software_ = false;
	TransformCache transformCache_;
	bool recordingOn_ = false;
	std::vector<RecordedCall> recording_;
	SDL_Renderer *renderer_;
	int width_ = 0;
	int height_ = 0;
	int drawCalls_ = 0;
	std::vector<SDL_Vertex> vertices_;
	std::vector<int> indices_;
};

// Destroys every device texture made for p_renderer (call before destroying it).
void releaseDeviceTextures(SDL_Renderer *p_renderer);

} // namespace engine::backend
