#include "fade_transition.h"

#include "draw_tree.h"
#include "engine/render_context.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<FadeTransition> FadeTransition::create(
		RefPtr<Scene> p_outgoing, RefPtr<Scene> p_incoming, float p_seconds, float p_startBlackness) {
	RefPtr<FadeTransition> fade(new FadeTransition());
	const double half = std::max(0.0f, p_seconds) / 2.0;
	const double black = std::clamp(double(p_startBlackness), 0.0, 1.0);
	fade->duration_ = 2 * half;
	// The point of the timeline where blackness() gives the darkness to start from.
	fade->elapsed_ = p_outgoing ? black * half : 2 * half - black * half;
	fade->outgoing_ = std::move(p_outgoing);
	fade->incoming_ = std::move(p_incoming);
	return fade;
}

float FadeTransition::blackness() const {
	if (duration_ <= 0) {
		return 0;
	}
	const double half = duration_ / 2;
	const double t = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
	return float(std::clamp(t, 0.0, 1.0));
}

void FadeTransition::drawFade(RenderContext &p_context) {
	Scene *shown = showsIncoming() ? incoming_.get() : outgoing_.get();
	if (shown) {
		drawTree(p_context, *shown);
	}
	const float black = blackness();
	if (black > 0) {
		p_context.fillView({0, 0, 0, uint8_t(std::lround(black * 255.0f))});
	}
}

} // namespace engine
