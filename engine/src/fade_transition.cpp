/*
 * Places a fade on a timeline whose first half darkens and second half brightens, and computes the
 * blackness at any point of it.
 */
#include "fade_transition.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<FadeTransition> FadeTransition::create(
		RefPtr<Scene> p_outgoing, RefPtr<Scene> p_incoming, float p_seconds, float p_startBlackness) {
	RefPtr<FadeTransition> fade(new FadeTransition());
	// For 2 seconds and a start blackness of 0.25, half is 1: the fade starts at 0.25 with an
	// outgoing scene, at 1.75 without. A negative length counts as 0.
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
	// A fade without length shows no black, and the divisions by half below need it above zero.
	if (duration_ <= 0) {
		return 0;
	}
	const double half = duration_ / 2;
	const double t = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
	return float(std::clamp(t, 0.0, 1.0));
}

} // namespace engine
