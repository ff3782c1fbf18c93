/*
 * Draws a whole texture stretched over the node's content size, tinted with its color and opacity.
 * The texture is looked up by name in the shared cache and may be absent, in which case draw and
 * describe give nothing.
 */
#include "engine/sprite.h"

#include "engine/render_context.h"
#include "engine/state_writer.h"
#include "engine/texture_cache.h"

namespace engine {
namespace {
// getImageName returns a reference, so a sprite without a texture needs a string that outlives the
// call.
const std::string g_noName;
}

RefPtr<Sprite> Sprite::create() { return RefPtr<Sprite>(new Sprite()); }

RefPtr<Sprite> Sprite::create(std::string_view p_imageName) {
	RefPtr<Sprite> sprite(new Sprite());
	return sprite->init(p_imageName) ? sprite : nullptr;
}

bool Sprite::init(std::string_view p_imageName) {
	setTexture(p_imageName);
	return true;
}

void Sprite::setTexture(std::string_view p_imageName) {
	if (p_imageName.empty()) {
		// Clearing the picture leaves the content size as it was.
		texture_.reset();
		return;
	}
	texture_ = TextureCache::getInstance().addImage(p_imageName);
	setContentSize({float(texture_->getWidth()), float(texture_->getHeight())});
}

const std::string &Sprite::getImageName() const { return texture_ ? texture_->getName() : g_noName; }

void Sprite::draw(RenderContext &p_context, const Affine &p_world) {
	if (!texture_ || getOpacity() == 0) {
		return;
	}
	const Size size = getContentSize();
	const Color3B tint = getColor();
	p_context.drawTexture(*texture_, {{0, 0}, {float(texture_->getWidth()), float(texture_->getHeight())}},
			{{0, 0}, size}, p_world, {tint.r, tint.g, tint.b, getOpacity()});
}

void Sprite::describe(StateWriter &p_writer) const {
	if (texture_) {
		p_writer.field("image", texture_->getName());
	}
}

} // namespace engine
