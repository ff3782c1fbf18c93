// RecordedFrames: a render context that keeps every draw call of the frames drawn through it,
// with references to their pictures, so that the same frames can be drawn again into any
// renderer, as often as wanted, without stepping or walking the scene. Benchmarks compare
// renderers on exactly the same calls this way.
#pragma once

#include "engine/ref.h"
#include "engine/render_context.h"
#include "engine/texture.h"

#include <vector>

namespace zest::bench {

class RecordedFrames : public engine::RenderContext {
public:
	explicit RecordedFrames(engine::Size p_view) : view_(p_view) {}

	// Starts recording the next frame.
	void beginFrame() { frameStarts_.push_back(calls_.size()); }
	int frameCount() const { return int(frameStarts_.size()); }
	// Issues frame p_frame's calls, in their order, to p_into.
	void replay(int p_frame, engine::RenderContext &p_into) const;

	void drawTexture(engine::Texture &p_texture, const engine::Rect &p_source, const engine::Rect &p_local,
			const engine::Affine &p_world, engine::Color4B p_tint) override;
	void drawBatch(engine::Texture &p_texture, const engine::BatchVertex *p_vertices, int p_quadCount) override;
	void fillRect(const engine::Rect &p_local, const engine::Affine &p_world, engine::Color4B p_color) override;
	void fillView(engine::Color4B p_color) override;
	engine::Rect viewRect() const override { return {{0, 0}, view_}; }
	void setClip(const engine::Rect &p_clip) override;
	void clearClip() override;
	engine::Rect clipRect() const override { return clip_; }

private:
	struct Call {
		enum class Kind { Texture, Batch, Fill, View, Clip, NoClip } kind;
		engine::RefPtr<engine::Texture> texture;
		engine::Rect source, local;
		engine::Affine world;
		engine::Color4B color;
		size_t firstVertex = 0;
		int quads = 0;
	};

	engine::Size view_;
	engine::Rect clip_{{0, 0}, view_};
	std::vector<Call> calls_;
	std::vector<engine::BatchVertex> vertices_;
	std::vector<size_t> frameStarts_;
};

} // namespace zest::bench
