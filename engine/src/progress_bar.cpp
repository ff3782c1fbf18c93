/*
 * Draws a picture cropped to a percentage of its width. The content size comes from the cached
 * texture, and draw cuts source and destination by the same fraction, so the picture is revealed
 * from its left edge, not squeezed.
 */
#include "engine/progress_bar.h"

#include "engine/render_context.h"
#include "engine/state_writer.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<ProgressBar> ProgressBar::create(std::string_view p_imageName) {
	RefPtr<ProgressBar> bar(new ProgressBar());
	return bar->init(p_imageName) ? bar : nullptr;
}

bool ProgressBar::init(std::string_view p_imageName) {
	texture_ = TextureCache::getInstance().addImage(p_imageName);
	setContentSize({float(texture_->getWidth()), float(texture_->getHeight())});
	return true;
}

void ProgressBar::setPercent(float p_percent) {
	// NaN is caught first because clamp would pass it through; 130 is stored as 100 and -5 as 0.
	percent_ = std::isnan(p_percent) ? 0.0f : std::clamp(p_percent, 0.0f, 100.0f);
}

const std::string &ProgressBar::getImageName() const { return texture_->getName(); }

void ProgressBar::draw(RenderContext &p_context, const Affine &p_world) {
	if (percent_ <= 0 || getOpacity() == 0) {
		return;
	}
	const float fraction = percent_ / 100.0f;
	const Size size = getContentSize();
	const Color3B tint = getColor();
	// At 25 percent, a texture 200 pixels wide gives its first 50 columns, drawn over a quarter of
	// the content width.
	p_context.drawTexture(*texture_, {{0, 0}, {float(texture_->getWidth()) * fraction, float(texture_->getHeight())}},
			{{0, 0}, {size.width * fraction, size.height}}, p_world, {tint.r, tint.g, tint.b, getOpacity()});
}

void ProgressBar::describe(StateWriter &p_writer) const {
	p_writer.field("image", texture_->getName());
	p_writer.field("percent", double(percent_));
}

} // namespace engine
