// The size classes: the picture set made for the stage's height ("Large" above 768 pixels,
// "Medium" above 320, else "Small"; both bounds strict) and the frame it is made for. The
// folders are searched in the class's order, then "fonts" and "Audio".
#pragma once

#include "engine/math.h"

#include <string>
#include <vector>

namespace zest {

std::vector<std::string> resourceDirectoriesFor(float p_stageHeight);
// The reference frame of the stage's size class: 1920 × 1080, 1280 × 720 or 480 × 320, at
// which every text is as the layouts give it.
engine::Size referenceFrameFor(float p_stageHeight);

} // namespace zest
