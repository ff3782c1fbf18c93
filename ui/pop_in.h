// The pop-in animation every pop-up opens with: it becomes visible at a hundredth of its size,
// grows past full size in 0.2 s and settles at full size 0.02 s later. Layers scale about
// their centre, so a pop-up grows out of the middle of the screen.
#pragma once

#include "engine/node.h"

namespace zest {

void popInPanel(engine::Node &p_panel);

} // namespace zest
