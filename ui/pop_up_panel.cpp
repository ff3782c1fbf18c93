/*
 * Builds the hidden frame of a pop-up and its close cross. The layer and the picture that the
 * first function hands back are what the second needs to place the cross.
 */
#include "pop_up_panel.h"

#include "adopt.h"
#include "style.h"

namespace zest {

using namespace engine;

Sprite *addPopUpPanel(Node &p_screen, Layer *&r_panel, const char *p_name, int p_z, float p_width, Vec2 p_centre) {
	RefPtr<Layer> panel = Layer::create();
	panel->setName(p_name);
	panel->setVisible(false);
	p_screen.addChild(panel, p_z);
	r_panel = panel.get();
	RefPtr<Sprite> background = Sprite::create("PopUp2.png");
	background->setWAuto(p_width);
	background->setPosition(p_centre);
	background->setBlocksTouches(true);
	return adopt(*panel, background);
}

Button *addCloseButton(Layer &p_panel, Sprite &p_background, float p_screenWidth, const char *p_name,
		const Button::Listener &p_listener) {
	RefPtr<Button> close = makeImageButton("Exit.png");
	close->setWAuto(0.075f * p_screenWidth);
	// Positions are centres: a cross 40 wide on a picture 400 wide centred at 300 gets x = 300 +
	// 200 - 30 = 470.
	close->setPosition(p_background.getPositionX() + p_background.getW() * 0.5f - close->getW() * 0.75f,
			p_background.getPositionY() + p_background.getH() * 0.5f - close->getH() * 0.75f);
	close->setName(p_name);
	close->addTouchEventListener(p_listener);
	return adopt(p_panel, close);
}

} // namespace zest
