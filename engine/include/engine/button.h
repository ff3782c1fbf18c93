// Button: an image button. Normal, pressed and disabled pictures (empty names leave a
// state without its own picture: pressed falls back to normal, disabled to normal), an
// optional title centred on it, a tint, zoom-on-press, a node name and a tag.
//
// The title belongs to the button's content: its font size and place are in the button's
// own units and it scales and turns with the button; the button's tint and opacity also
// apply to it. A button takes touches (see InputDispatcher) while it is touch-enabled and
// enabled, and it and all its ancestors are visible. An inert button (touch-disabled)
// takes no touch at all, so the touch goes on to what lies beneath. The listener is called
// with began, moved, ended (released inside) or cancelled (released outside).
#pragma once

#include "engine/label.h"
#include "engine/node.h"
#include "engine/texture.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char *touchPhaseName(TouchPhase p_phase);

class Button : public Node {
public:
	using Listener = std::function<void(Button *p_button, TouchPhase p_phase)>;

	static RefPtr<Button> create(std::string_view p_normal, std::string_view p_pressed = {}, std::string_view p_disabled = {});
	const char *typeName() const override { return "Button"; }

	void loadTextureNormal(std::string_view p_name);
	void loadTexturePressed(std::string_view p_name);
	void loadTextureDisabled(std::string_view p_name);
	const std::string &getNormalImageName() const;

	void setTitleText(std::string_view p_text);
	const std::string &getTitleText() const;
	void setTitleFontName(std::string_view p_fontFile);
	void setTitleFontSize(float p_size);
	void setTitleColor(Color3B p_color);
	Label *getTitleLabel() const { return title_.get(); }

	// Scales the button by 1.1 while it is held.
	void setPressedActionEnabled(bool p_on) { zoomOnPress_ = p_on; }
	bool isPressedActionEnabled() const { return zoomOnPress_; }
	// false makes the button inert: it takes no touches and has no effect.
	void setTouchEnabled(bool p_on) { touchEnabled_ = p_on; }
	bool isTouchEnabled() const { return touchEnabled_; }
	// false shows the disabled picture and takes no touches.
	void setEnabled(bool p_on) { enabled_ = p_on; }
	bool isEnabled() const { return enabled_; }
	bool isHighlighted() const { return pressed_; }

	void addTouchEventListener(Listener p_listener) { listener_ = std::move(p_listener); }
	bool hasTouchEventListener() const { return bool(listener_); }

	// Whether the button would take a touch now (ignoring where it is).
	bool acceptsTouches() const;
	// Called by the input dispatcher.
	void touchBegan();
	void touchMoved(bool p_inside);
	void touchEnded(bool p_inside);

	void draw(RenderContext &p_context, const Affine &p_world) override;
	void describe(StateWriter &p_writer) const override;

protected:
	Button() = default;
	bool init(std::string_view p_normal, std::string_view p_pressed, std::string_view p_disabled);

private:
	void report(TouchPhase p_phase);
	void setPressed(bool p_pressed);
	Texture *currentTexture() const;
	void ensureTitle();

	RefPtr<Texture> normal_;
	RefPtr<Texture> pressedTexture_;
	RefPtr<Texture> disabled_;
	RefPtr<Label> title_;
	std::string titleFont_ = "HoboStd.otf";
	float titleSize_ = 12;
	Color3B titleColor_ = colors::white;
	Listener listener_;
	float scaleBeforePressX_ = 1;
	float scaleBeforePressY_ = 1;
	bool zoomOnPress_ = false;
	bool touchEnabled_ = true;
	bool enabled_ = true;
	bool pressed_ = false;
};

} // namespace engine
