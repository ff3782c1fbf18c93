// What a library prints on standard error by itself, when it cannot be told otherwise (the MP3
// decoder inside the mixer prints a line for every bad frame), is caught while the engine calls
// it, so that it reaches the game's log as one line per fault instead of raw lines around it.
// Main thread only: lines other threads write to standard error meanwhile are caught too.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Runs p_call with file descriptor 2 sent to a temporary file; returns what was written there
// (at most 64 KiB). Without a temporary file p_call runs uncaught and "" is returned.
std::string captureStandardError(const std::function<void()> &p_call);
// The first line of p_output and how many followed it: "bad frame (and 12 more lines)".
std::string summariseLibraryOutput(std::string_view p_output);

} // namespace engine
