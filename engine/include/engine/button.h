// Button: an image button. Normal, pressed and disabled pictures (empty names leave a
// state without its own picture: pressed falls back to normal, disabled to normal), an
// optional title centred on it, a tint, zoom-on-press, a node name and a tag.
//
// The title belongs to the button's content: its font size and place are in the button's
// own units and it scales and turns with the button (away from the size class's reference
// frame its font size allows for that: see Label); the button's opacity also applies to it,
// but not its tint, so a title stays legible on a button tinted to show a state (a white price
// on a green or red button). A button takes touches (see InputDispatcher) while it is touch-enabled and
// enabled, and it and all its ancestors are visible. An inert button (touch-disabled)
// takes no touch at all, so the touch goes on to what lies beneath. The listener is called
// with began, moved, ended (released inside) or cancelled (released outside, or lost), and
// may read where the touch went down and where it is now. Leaving the tree for good drops
// the listener.
//
// Zoom-on-press scales the button by 1.1 while it is held and gives it its own scale back
// on release, also when zoom-on-press is switched on or off while it is held (the switch
// takes effect at once). Replacing the normal picture keeps place and scale and centres
// the title on the new picture.
#pragma once

#include "engine/input.h"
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

	// Scales the button by 1.1 while it is held; off until switched on.
	void setPressedActionEnabled(bool p_on);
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
	// Screen points (origin bottom-left) of the touch this button took: where it went down,
	// and where it is now (its last move, or where it was released). Meant for the listener,
	// in every phase; afterwards they keep the last touch's values.
	Vec2 getTouchBeganPosition() const { return touchBegan_; }
	Vec2 getTouchMovePosition() const { return touchNow_; }

	// Whether the button would take a touch now (ignoring where it is).
	bool acceptsTouches() const;
	// Called by the input dispatcher with the touch as it is now.
	void touchBegan(const Touch &p_touch);
	void touchMoved(const Touch &p_touch);
	void touchEnded(const Touch &p_touch, bool p_inside);

	void draw(RenderContext &p_context, const Affine &p_world) override;
	void prepareDrawing(RenderContext &p_context) override;
	void describe(StateWriter &p_writer) const override;

protected:
	Button() = default;
	bool init(std::string_view p_normal, std::string_view p_pressed, std::string_view p_disabled);
	// Leaving the tree for good drops the listener (it often holds the button itself).
	void onCleanup() override { listener_ = nullptr; }

private:
	void report(TouchPhase p_phase, const Touch &p_touch);
	void setPressed(bool p_pressed);
	void applyZoom(bool p_zoomed);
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
	Vec2 touchBegan_;
	Vec2 touchNow_;
	// The button's own scale while the zoom is applied.
	float scaleBeforeZoomX_ = 1;
	float scaleBeforeZoomY_ = 1;
	bool zoomOnPress_ = false;
	bool zoomed_ = false;
	bool touchEnabled_ = true;
	bool enabled_ = true;
	bool pressed_ = false;
};

} // namespace engine
