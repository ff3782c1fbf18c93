/*
 * Turns the shared fonts, pictures and colours into ready-made labels and buttons. The two styled
 * button makers both go through makeTitledButton and then add their pressed picture and title
 * colour, so a change there reaches both styles.
 */
#include "style.h"

namespace zest {

using namespace engine;

void applyYellowStyle(Label &p_label, int p_outlineWidth) {
	p_label.setTextColor(kTitleYellow);
	p_label.enableOutline(kTitleOutline, p_outlineWidth);
}

RefPtr<Label> makeLabel(std::string_view p_text, std::string_view p_font, float p_size, float p_maxWidth) {
	RefPtr<Label> label = Label::create(p_text, p_font, p_size);
	// Zero and negative widths both skip the limit.
	if (p_maxWidth > 0) {
		label->setMaxLineWidth(p_maxWidth);
	}
	return label;
}

RefPtr<Button> makeTitledButton(std::string_view p_picture, std::string_view p_title, std::string_view p_titleFont,
		float p_titleSize) {
	RefPtr<Button> button = Button::create(p_picture);
	button->setTitleFontName(p_titleFont);
	button->setTitleFontSize(p_titleSize);
	button->setTitleText(p_title);
	return button;
}

RefPtr<Button> makeImageButton(std::string_view p_picture) { return Button::create(p_picture); }

RefPtr<Button> makeLargeButton(std::string_view p_title, std::string_view p_titleFont, float p_titleSize) {
	RefPtr<Button> button = makeTitledButton("Button.png", p_title, p_titleFont, p_titleSize);
	button->loadTexturePressed("ButtonClicked.png");
	button->setTitleColor(colors::white);
	return button;
}

RefPtr<Button> makePopUpButton(std::string_view p_title, float p_titleSize) {
	RefPtr<Button> button = makeTitledButton("Button2.png", p_title, kFontOtf, p_titleSize);
	button->loadTexturePressed("ButtonClicked2.png");
	// This is the constant that also marks unaffordable purchases, so changing it recolours the
	// pop-up titles too.
	button->setTitleColor(kUnaffordableRed);
	return button;
}

} // namespace zest
