// The stage: the part of the window that every screen lays itself out in. The layouts hold
// for shapes from 3:2 to 16:9, so a window of such a shape is the stage itself; a narrower
// one (4:3, portrait) gets the largest 3:2 rectangle that fits across its width, a wider one
// (21:9) the largest 16:9 rectangle across its height, centred. Around the stage the scene's
// backdrop continues to the window's edges (SceneDirector, Node::setBackdrop); the margins
// are always on one axis only.
//
// Rounding, in whole pixels: the window's size is taken to whole pixels first. The stage's
// other side is the exact 3:2 or 16:9 one rounded to the nearest pixel (halves up), so it
// never exceeds the window. The pixels left over are split in two, the smaller half (rounded
// down) left of or below the stage, so an odd pixel goes to the right or top margin. A single
// pixel left over cannot be centred and no layout can tell such a shape from one in range:
// then the window is the stage.
#pragma once

#include "engine/math.h"

namespace engine {

// The stage of a window p_frame pixels large, in window coordinates (origin bottom-left).
// A window with no pixels is its own stage.
Rect stageFor(Size p_frame);

} // namespace engine
