/*
 * Assembles the quit question from the shared panel frame, a wrapped label and two buttons. Both
 * buttons report to the same listener and differ by name; hiding the panel or quitting is left to
 * that listener.
 */
#include "quit_pop_up.h"

#include "button_names.h"
#include "pop_up_panel.h"
#include "style.h"

namespace zest {

using namespace engine;

Layer *addQuitPopUp(Node &p_screen, float p_width, float p_height, const Button::Listener &p_listener) {
	const double w = p_width;
	const double h = p_height;
	Layer *layer = nullptr;
	Sprite *background =
			addPopUpPanel(p_screen, layer, "quitPopUp", kQuitPopUpZ, float(w * 8.5 / 10), {float(0.5 * w), float(0.5 * h)});

	RefPtr<Label> question = makeLabel("Are you sure you want to quit?", kFontOtf, background->getW() / 20,
			float(w * 6 / 10));
	question->setPosition(float(0.5 * w), float(0.5 * h + background->getH() * 0.25));
	layer->addChild(question);

	const float buttonWidth = 0.4f * background->getW();
	// On a screen 1000 wide the picture is 850 and each button 340, so centres at 300 and 700
	// leave 60 between them.
	for (auto [title, name, x] : {std::tuple{"YES", buttons::kYes, w * 1.5 / 5}, std::tuple{"NO", buttons::kNo, w * 3.5 / 5}}) {
		RefPtr<Button> button = makePopUpButton(title, float(w / 14));
		button->setName(name);
		button->setPosition(float(x), float(h * 1.5 / 5));
		button->setWAuto(buttonWidth);
		button->addTouchEventListener(p_listener);
		layer->addChild(button);
	}
	return layer;
}

} // namespace zest
