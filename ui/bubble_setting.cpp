/*
 * Reads and switches the thought-bubble setting; the key-value store holds its state, and the
 * toggle's picture is chosen from that.
 */
#include "bubble_setting.h"

#include "adopt.h"
#include "button_names.h"
#include "engine/key_value_store.h"
#include "style.h"

namespace zest {

using namespace engine;

namespace {
constexpr int kShown = 1;
constexpr int kHidden = 2;
} // namespace

// Tests for the hidden value alone, so any other number counts as shown.
bool thoughtBubblesShown() { return KeyValueStore::getInstance().getInteger(kThoughtBubblesKey) != kHidden; }

Button *addBubbleToggle(Layer &p_panel, float p_fitWidth, float p_x, float p_y, const Button::Listener &p_listener) {
	RefPtr<Button> toggle = makeImageButton(thoughtBubblesShown() ? kBubblesOnPicture : kBubblesOffPicture);
	toggle->setWAuto(p_fitWidth);
	toggle->setPosition(p_x, p_y);
	toggle->setName(buttons::kBubbles);
	toggle->addTouchEventListener(p_listener);
	return adopt(p_panel, toggle);
}

void toggleThoughtBubbles(Button &p_toggle) {
	// Read before the write below: the new value is the opposite of the stored one, so a setting
	// never touched goes from 0 to 2.
	const bool show = !thoughtBubblesShown();
	KeyValueStore &store = KeyValueStore::getInstance();
	store.setInteger(kThoughtBubblesKey, show ? kShown : kHidden);
	p_toggle.loadTextureNormal(show ? kBubblesOnPicture : kBubblesOffPicture);
	store.flush();
}

} // namespace zest
