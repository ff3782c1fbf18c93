// Synthesises a score (assets/audio/*.score) into a WAV file for the encoder.
//   zest_synth SCORE OUT.wav
#include "render.h"
#include "score.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Exit status is 2 for a wrong argument count and 1 when reading, parsing or writing fails; each
// failure prints one line to stderr.
int main(int argc, char **argv) {
	if (argc != 3) {
		std::fprintf(stderr, "usage: zest_synth SCORE OUT.wav\n");
		return 2;
	}
	std::ifstream in(argv[1]);
	if (!in) {
		std::fprintf(stderr, "zest_synth: cannot read %s\n", argv[1]);
		return 1;
	}
	std::stringstream text;
	text << in.rdbuf();
	synth::Score score;
	std::string error;
	if (!synth::parseScore(text.str(), score, error)) {
		std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
		return 1;
	}
	const auto samples = synth::render(score);
	if (!synth::writeWav(argv[2], samples)) {
		std::fprintf(stderr, "zest_synth: cannot write %s\n", argv[2]);
		return 1;
	}
	// Samples interleave left and right, so half the count is frames: 88200 values / 2 / 44100 =
	// 1.0 s.
	std::printf("%s: %d bars, %.1f s\n", argv[1], score.bars, double(samples.size() / 2) / synth::kSampleRate);
	return 0;
}
