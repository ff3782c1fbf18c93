// A score for the synthesiser: instruments (an oscillator or a drum with an envelope), named
// chords and rhythms, sections of parallel tracks, and the order the sections play in.
// The text format is described in assets/audio/README.md.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise, Pluck, Bell, Kick, Snare, Hat };

struct Instrument {
	Wave wave = Wave::Sine;
	double duty = 0.5;                                                // pulse width of Square
	double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1; // seconds, level 0..1
	double gain = 0.3, pan = 0.0;                                     // pan -1 (left) .. 1 (right)
	double vibratoRate = 0.0, vibratoDepth = 0.0;                     // Hz, fraction of the frequency
	double lowpass = 0.0, highpass = 0.0;                             // one-pole cut-offs in Hz, 0 = off
	double strum = 0.0;                                               // seconds between a chord's notes
	double echo = 0.0;                                                // level sent to the room echo
};

struct Note {
	double beat = 0;   // start, in beats from the start of the piece
	double length = 0; // in beats
	double frequency = 0;
	double velocity = 1;
	int order = 0; // place within a chord, for strumming
	std::string instrument;
};

struct Score {
	double tempo = 120; // beats per minute
	int beatsPerBar = 4;
	bool loop = false; // a loop's tail is wrapped onto its start
	double tail = 1.0; // seconds rendered after the last bar
	double echoTime = 0.0, echoFeedback = 0.0;
	int bars = 0;
	std::map<std::string, Instrument> instruments;
	std::vector<Note> notes;

	double secondsPerBeat() const { return 60.0 / tempo; }
	double lengthInSeconds() const { return bars * beatsPerBar * secondsPerBeat(); }
};

// Parses a score; on failure returns false and sets error to "line N: what is wrong".
bool parseScore(const std::string &text, Score &score, std::string &error);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3"; 0 when it is not one.
double noteFrequency(const std::string &name);

} // namespace synth
