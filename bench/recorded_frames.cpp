/*
 * Stores draw calls in one flat list, with the vertices of batches in a second one, and plays a
 * frame's stretch of them back into another context. beginFrame must come before a frame's calls,
 * since replay takes its bounds from the list sizes noted there.
 */
#include "recorded_frames.h"

namespace zest::bench {

using namespace engine;

void RecordedFrames::drawTexture(Texture &p_texture, const Rect &p_source, const Rect &p_local, const Affine &p_world,
		Color4B p_tint) {
	calls_.push_back({Call::Kind::Texture, RefPtr<Texture>(&p_texture), p_source, p_local, p_world, p_tint});
}

void RecordedFrames::drawBatch(Texture &p_texture, const BatchVertex *p_vertices, int p_quadCount) {
	// firstVertex is the size before the insert below, so this push has to come first: after a
	// batch of 3 quads, the next starts at 12. An index stays valid when vertices_ reallocates.
	calls_.push_back({Call::Kind::Batch, RefPtr<Texture>(&p_texture), {}, {}, {}, {}, vertices_.size(), p_quadCount});
	vertices_.insert(vertices_.end(), p_vertices, p_vertices + size_t(p_quadCount) * 4);
}

void RecordedFrames::fillRect(const Rect &p_local, const Affine &p_world, Color4B p_color) {
	calls_.push_back({Call::Kind::Fill, nullptr, {}, p_local, p_world, p_color});
}

void RecordedFrames::fillView(Color4B p_color) { calls_.push_back({Call::Kind::View, nullptr, {}, {}, {}, p_color}); }

void RecordedFrames::setClip(const Rect &p_clip) {
	// Kept as well as recorded, because clipRect answers from it during recording.
	clip_ = p_clip;
	calls_.push_back({Call::Kind::Clip, nullptr, {}, p_clip, {}, {}});
}

void RecordedFrames::clearClip() {
	clip_ = viewRect();
	calls_.push_back({Call::Kind::NoClip, nullptr, {}, {}, {}, {}});
}

void RecordedFrames::replay(int p_frame, RenderContext &p_into) const {
	const size_t first = frameStarts_[size_t(p_frame)];
	// The last frame ends with the list: starts {0, 5} and 8 calls give [0, 5) and [5, 8). p_frame
	// must be from 0 to frameCount() - 1.
	const size_t end = size_t(p_frame) + 1 < frameStarts_.size() ? frameStarts_[size_t(p_frame) + 1] : calls_.size();
	for (size_t i = first; i < end; ++i) {
		const Call &call = calls_[i];
		switch (call.kind) {
			case Call::Kind::Texture:
				p_into.drawTexture(*call.texture, call.source, call.local, call.world, call.color);
				break;
			case Call::Kind::Batch:
				p_into.drawBatch(*call.texture, vertices_.data() + call.firstVertex, call.quads);
				break;
			case Call::Kind::Fill:
				p_into.fillRect(call.local, call.world, call.color);
				break;
			case Call::Kind::View:
				p_into.fillView(call.color);
				break;
			case Call::Kind::Clip:
				p_into.setClip(call.local);
				break;
			case Call::Kind::NoClip:
				p_into.clearClip();
				break;
		}
	}
}

} // namespace zest::bench
