// TimingContext: a render context that passes every draw call on to another and times it,
// keeping per frame what was drawn (the picture's name and size, how it was placed) and what
// it cost. The live benchmark's probe draws live frames through it to find the costliest calls;
// the time a frame spends outside its calls is the tree's walk and what the nodes make before
// they draw (text pictures, gradients).
#pragma once

#include "engine/render_context.h"

#include <chrono>
#include <string>
#include <vector>

namespace zest::bench {

struct TimedCall {
	enum class Kind { Texture, Batch, Fill, View } kind = Kind::Texture;
	std::string picture; // the texture's name, "(text)" or "(gradient)" for made ones
	int pictureWidth = 0, pictureHeight = 0;
	float scale = 1;    // on-screen width ÷ source width
	bool turned = false; // rotated or sheared
	bool faded = false;  // drawn with an opacity below 255
	int quads = 0;      // batches
	double seconds = 0;
};

class TimingContext : public engine::RenderContext {
public:
	// Starts a new frame drawn into p_into (valid until the next beginFrame).
	void beginFrame(engine::RenderContext &p_into);
	const std::vector<TimedCall> &calls() const { return calls_; }
	double secondsInCalls() const;

	void drawTexture(engine::Texture &p_texture, const engine::Rect &p_source, const engine::Rect &p_local,
			const engine::Affine &p_world, engine::Color4B p_tint) override;
	void drawBatch(engine::Texture &p_texture, const engine::BatchVertex *p_vertices, int p_quadCount) override;
	void fillRect(const engine::Rect &p_local, const engine::Affine &p_world, engine::Color4B p_color) override;
	void fillView(engine::Color4B p_color) override;
	engine::Rect viewRect() const override { return into_->viewRect(); }
	// Passed on untimed: they only say what the next draws may reach.
	void setClip(const engine::Rect &p_clip) override { into_->setClip(p_clip); }
	void clearClip() override { into_->clearClip(); }
	engine::Rect clipRect() const override { return into_->clipRect(); }
	bool beginPreparing(double p_seconds) override { return into_->beginPreparing(p_seconds); }
	bool mayMake() const override { return into_->mayMake(); }
	bool endPreparing() override { return into_->endPreparing(); }

private:
	TimedCall &begin(TimedCall::Kind p_kind, const engine::Texture *p_texture);

	engine::RenderContext *into_ = nullptr;
	std::vector<TimedCall> calls_;
	std::chrono::steady_clock::time_point started_;
};

} // namespace zest::bench
