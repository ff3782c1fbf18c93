// What a game in a window needs of the display: that there is one, and a clean end when the
// connection to it goes away. SDL only here. Main thread only.
#pragma once

#include <string>

namespace engine::backend {

// Empty when SDL's video driver p_videoDriver shows windows to someone, else the one log line
// that says there is no display and how to run without one. The offscreen and dummy drivers
// (which SDL picks where no DISPLAY or WAYLAND_DISPLAY is set) show nothing: a game in a window
// there would play unseen. Null p_videoDriver: video did not start, for p_why.
std::string noDisplayProblem(const char *p_videoDriver, const char *p_why = nullptr);

// Once video runs on X11: when the server goes away, the process ends with one line and status
// 1 at once, touching nothing. Left alone, Xlib prints its own lines and calls exit(), whose
// destructors then tear the game down into the dead connection. Every save is whole on the disk
// at each frame's end, so the last one is kept. Does nothing on other drivers.
void endCleanlyOnDisplayLoss();

} // namespace engine::backend
