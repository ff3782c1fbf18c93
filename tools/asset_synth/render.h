// Renders a score to 16-bit stereo PCM and writes it as a WAV file.
#pragma once

#include "score.h"

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;

// Interleaved stereo samples. A looping score comes back exactly whole bars long, its tail
// added onto its start so the end runs seamlessly into the beginning; a one-shot keeps its tail.
std::vector<std::int16_t> render(const Score &score);

bool writeWav(const std::string &path, const std::vector<std::int16_t> &samples);

} // namespace synth
