/*
 * Draws a clickable picture with an optional text title, and turns touches into listener calls.
 * Touch handlers set pressed_, which picks the texture and, if enabled, zooms the node, then pass
 * the phase on through report. The title label is made on the first setTitleText; font, size and
 * colour set earlier wait in members until then. The label isn't drawn as a child here: draw and
 * prepareDrawing call it directly, placing it in the button's own coordinates.
 */
#include "engine/button.h"

#include "engine/render_context.h"
#include "engine/state_writer.h"
#include "engine/texture_cache.h"

namespace engine {
namespace {
const std::string g_empty;
constexpr float kPressZoom = 1.1f;
} // namespace

const char *touchPhaseName(TouchPhase p_phase) {
	switch (p_phase) {
		case TouchPhase::Began: return "began";
		case TouchPhase::Moved: return "moved";
		case TouchPhase::Ended: return "ended";
		case TouchPhase::Cancelled: return "cancelled";
	}
	return "?";
}

RefPtr<Button> Button::create(std::string_view p_normal, std::string_view p_pressed, std::string_view p_disabled) {
	RefPtr<Button> button(new Button());
	return button->init(p_normal, p_pressed, p_disabled) ? button : nullptr;
}

bool Button::init(std::string_view p_normal, std::string_view p_pressed, std::string_view p_disabled) {
	loadTextureNormal(p_normal);
	loadTexturePressed(p_pressed);
	loadTextureDisabled(p_disabled);
	return true;
}

void Button::loadTextureNormal(std::string_view p_name) {
	normal_ = p_name.empty() ? nullptr : TextureCache::getInstance().addImage(p_name);
	// The normal picture alone decides the button's size, and an empty name or a null texture
	// makes it zero. A size set earlier is overwritten, and the title has to be centred again.
	setContentSize(normal_ ? Size{float(normal_->getWidth()), float(normal_->getHeight())} : Size{});
	if (title_) {
		title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
	}
}

void Button::loadTexturePressed(std::string_view p_name) {
	pressedTexture_ = p_name.empty() ? nullptr : TextureCache::getInstance().addImage(p_name);
}

void Button::loadTextureDisabled(std::string_view p_name) {
	disabled_ = p_name.empty() ? nullptr : TextureCache::getInstance().addImage(p_name);
}

const std::string &Button::getNormalImageName() const { return normal_ ? normal_->getName() : g_empty; }

// Applies the font, size and colour remembered so far, so the title setters may be called before
// or after the first text.
void Button::ensureTitle() {
	if (!title_) {
		title_ = Label::create("", titleFont_, titleSize_);
		title_->setSizedByButton(true);
		title_->setTextColor({titleColor_.r, titleColor_.g, titleColor_.b, 255});
		title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
	}
}

void Button::setTitleText(std::string_view p_text) {
	ensureTitle();
	title_->setString(p_text);
}

const std::string &Button::getTitleText() const { return title_ ? title_->getString() : g_empty; }

void Button::setTitleFontName(std::string_view p_fontFile) {
	titleFont_ = p_fontFile;
	if (title_) {
		title_->setFont(titleFont_, titleSize_);
	}
}

void Button::setTitleFontSize(float p_size) {
	titleSize_ = p_size;
	if (title_) {
		title_->setFont(titleFont_, titleSize_);
	}
}

void Button::setTitleColor(Color3B p_color) {
	titleColor_ = p_color;
	if (title_) {
		title_->setTextColor({p_color.r, p_color.g, p_color.b, 255});
	}
}

bool Button::acceptsTouches() const { return touchEnabled_ && enabled_ && isRunning() && isVisibleInTree(); }

void Button::setPressedActionEnabled(bool p_on) {
	// Takes effect in the middle of a press too: turning the action off restores the scale at
	// once, turning it on zooms a button already held.
	zoomOnPress_ = p_on;
	applyZoom(pressed_ && zoomOnPress_);
}

void Button::setPressed(bool p_pressed) {
	pressed_ = p_pressed;
	applyZoom(pressed_ && zoomOnPress_);
}

// The zoom is undone from the scale saved when it was applied, whatever switched it, so
// the button always gets its own scale back.
void Button::applyZoom(bool p_zoomed) {
	// Without this check a second press would save the zoomed scale as the button's own: from 2.0
	// the first zoom gives 2.2, and a repeat would save 2.2 and go on to 2.42.
	if (zoomed_ == p_zoomed) {
		return;
	}
	zoomed_ = p_zoomed;
	if (p_zoomed) {
		scaleBeforeZoomX_ = getScaleX();
		scaleBeforeZoomY_ = getScaleY();
		setScaleX(scaleBeforeZoomX_ * kPressZoom);
		setScaleY(scaleBeforeZoomY_ * kPressZoom);
	} else {
		setScaleX(scaleBeforeZoomX_);
		setScaleY(scaleBeforeZoomY_);
	}
}

void Button::report(TouchPhase p_phase, const Touch &p_touch) {
	// Stored before the call, so that the listener finds this touch's positions in the button.
	touchBegan_ = p_touch.startLocation;
	touchNow_ = p_touch.location;
	if (listener_) {
		// Held by the caller's reference: the listener may remove this button or replace the scene.
		Listener listener = listener_;
		// The local copy is what runs, so the callable outlives a change of listener_ made from
		// inside it. No member is touched after this call.
		listener(this, p_phase);
	}
}

void Button::touchBegan(const Touch &p_touch) {
	setPressed(true);
	report(TouchPhase::Began, p_touch);
}

void Button::touchMoved(const Touch &p_touch) { report(TouchPhase::Moved, p_touch); }

void Button::touchEnded(const Touch &p_touch, bool p_inside) {
	// Released before the report, so the listener sees the button at its own scale and may set a
	// new one without the zoom's end overwriting it.
	setPressed(false);
	report(p_inside ? TouchPhase::Ended : TouchPhase::Cancelled, p_touch);
}

// The disabled picture goes before the pressed one. A state without a picture of its own falls
// back to the normal one, and the result is null when that is missing too.
Texture *Button::currentTexture() const {
	if (!enabled_ && disabled_) {
		return disabled_.get();
	}
	if (pressed_ && pressedTexture_) {
		return pressedTexture_.get();
	}
	return normal_.get();
}

void Button::draw(RenderContext &p_context, const Affine &p_world) {
	const Color3B tint = getColor();
	const Color4B tint4{tint.r, tint.g, tint.b, getOpacity()};
	// A fully transparent button skips its title as well as its picture.
	if (tint4.a == 0) {
		return;
	}
	if (Texture *texture = currentTexture()) {
		const Rect source{{0, 0}, {float(texture->getWidth()), float(texture->getHeight())}};
		p_context.drawTexture(*texture, source, {{0, 0}, getContentSize()}, p_world, tint4);
	}
	if (title_ && !title_->getString().empty()) {
		// Only the opacity is handed on: the button's tint colours the picture, while the title
		// keeps the colour given by setTitleColor.
		title_->drawText(p_context, p_world * title_->nodeToParentTransform(), {255, 255, 255, tint4.a});
	}
}

void Button::prepareDrawing(RenderContext &p_context) {
	// The same test as in draw, so nothing is prepared for a title that would not be drawn.
	if (title_ && !title_->getString().empty()) {
		title_->prepareDrawing(p_context);
	}
}

void Button::describe(StateWriter &p_writer) const {
	if (normal_) {
		p_writer.field("image", normal_->getName());
	}
	if (title_) {
		p_writer.field("text", title_->getString());
		// In the button's units, as the title is drawn before the button's scale.
		p_writer.field("titleFontSize", double(title_->getDrawnFontSize()));
		p_writer.field("titleOutline", double(title_->getDrawnOutlineWidth()));
	}
}

} // namespace engine
