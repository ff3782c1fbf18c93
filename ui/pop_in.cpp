/*
 * Opens a panel with two chained scalings, from a tiny start past full size.
 */
#include "pop_in.h"

#include "engine/action.h"

namespace zest {

void popInPanel(engine::Node &p_panel) {
	using namespace engine;
	p_panel.setVisible(true);
	p_panel.setScale(0.01f);
	p_panel.runAction(Sequence::create({ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.02, 1.0f)}));
}

} // namespace zest
