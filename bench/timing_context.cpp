/*
 * Opens a record in calls_ for each draw, passes the draw on to into_, then writes the elapsed
 * time and placement into that record. beginFrame must come before the first draw, as into_ starts
 * out null. The one started_ serves a single draw at a time.
 */
#include "timing_context.h"

#include "engine/texture.h"

#include <cmath>

namespace zest::bench {

using namespace engine;

namespace {

double since(std::chrono::steady_clock::time_point p_start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
}

} // namespace

void TimingContext::beginFrame(RenderContext &p_into) {
	into_ = &p_into;
	calls_.clear();
}

double TimingContext::secondsInCalls() const {
	double seconds = 0;
	for (const TimedCall &call : calls_) {
		seconds += call.seconds;
	}
	return seconds;
}

// The reference holds only until the next begin, as emplace_back may move the records.
TimedCall &TimingContext::begin(TimedCall::Kind p_kind, const Texture *p_texture) {
	TimedCall &call = calls_.emplace_back();
	call.kind = p_kind;
	if (p_texture) {
		call.picture = p_texture->getName();
		call.pictureWidth = p_texture->getWidth();
		call.pictureHeight = p_texture->getHeight();
	}
	// Read last, so that copying the name and growing the vector do not count as drawing time.
	started_ = std::chrono::steady_clock::now();
	return call;
}

void TimingContext::drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
		Color4B p_tint) {
	TimedCall &call = begin(TimedCall::Kind::Texture, &p_texture);
	into_->drawTexture(p_texture, p_source, p_local, p_world, p_tint);
	call.seconds = since(started_);
	// The length of the mapped x axis, which a turn leaves alone: a = 0, b = 2 and a local width
	// of 50 give 100, so a source 200 wide has scale 0.5.
	const float across = std::hypot(p_world.a, p_world.b) * p_local.size.width;
	call.scale = p_source.size.width > 0 ? across / p_source.size.width : 1;
	call.turned = std::fabs(p_world.b) > 1e-4f || std::fabs(p_world.c) > 1e-4f;
	call.faded = p_tint.a < 255;
}

void TimingContext::drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	TimedCall &call = begin(TimedCall::Kind::Batch, &p_texture);
	into_->drawBatch(p_texture, p_vertices, p_quadCount);
	call.seconds = since(started_);
	call.quads = p_quadCount;
}

void TimingContext::fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) {
	TimedCall &call = begin(TimedCall::Kind::Fill, nullptr);
	into_->fillRect(p_local, p_world, p_color);
	call.seconds = since(started_);
	call.faded = p_color.a < 255;
}

void TimingContext::fillView(Color4B p_color) {
	TimedCall &call = begin(TimedCall::Kind::View, nullptr);
	into_->fillView(p_color);
	call.seconds = since(started_);
	call.faded = p_color.a < 255;
}

} // namespace zest::bench
