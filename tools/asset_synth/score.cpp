/*
 * Turns the text of a score into a flat list of timed notes. Outside a section, a line sets a
 * value of the piece or defines something by name; inside one, it adds notes to a track, timed
 * from the track's own start. Once all lines are read, the form is walked and the tracks of each
 * section it names are copied into score.notes, at beats counted from the start of the piece.
 * Names used inside a section are looked up as the line is read, so their definitions have to come
 * first; the form is resolved last and may stand before its sections.
 */
#include "score.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace synth {

namespace {

std::vector<std::string> words(const std::string &line) {
	std::istringstream in(line);
	std::vector<std::string> out;
	for (std::string w; in >> w;)
		out.push_back(w);
	return out;
}

// Accepts a string only if strtod consumes the whole of it, so "2x" fails, and so do infinities
// and NaN. v may be overwritten even when the result is false.
bool toNumber(const std::string &s, double &v) {
	if (s.empty())
		return false;
	char *end = nullptr;
	v = std::strtod(s.c_str(), &end);
	return end && *end == '\0' && std::isfinite(v);
}

bool parseWave(const std::string &s, Wave &w) {
	static const std::map<std::string, Wave> names{{"sine", Wave::Sine}, {"triangle", Wave::Triangle},
			{"square", Wave::Square}, {"saw", Wave::Saw}, {"noise", Wave::Noise}, {"pluck", Wave::Pluck},
			{"bell", Wave::Bell}, {"kick", Wave::Kick}, {"snare", Wave::Snare}, {"hat", Wave::Hat}};
	const auto it = names.find(s);
	if (it == names.end())
		return false;
	w = it->second;
	return true;
}

// w is the whole line: w[0] is the keyword and w[1] the instrument's name, so settings start at
// index 2. A setting left out keeps its default from Instrument, and of a repeated one the last
// counts.
bool parseInstrument(const std::vector<std::string> &w, Instrument &ins, std::string &error) {
	for (std::size_t i = 2; i < w.size(); ++i) {
		const auto eq = w[i].find('=');
		if (eq == std::string::npos) {
			error = "expected key=value, got '" + w[i] + "'";
			return false;
		}
		const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
		if (key == "wave") {
			if (!parseWave(value, ins.wave)) {
				error = "unknown wave '" + value + "'";
				return false;
			}
			continue;
		}
		// wave and vibrato are dealt with before the number check below because their values are
		// not single numbers.
		if (key == "vibrato") {
			const auto colon = value.find(':');
			if (colon == std::string::npos || !toNumber(value.substr(0, colon), ins.vibratoRate) ||
					!toNumber(value.substr(colon + 1), ins.vibratoDepth)) {
				error = "vibrato wants RATE:DEPTH";
				return false;
			}
			continue;
		}
		double v = 0;
		if (!toNumber(value, v)) {
			error = "bad number in '" + w[i] + "'";
			return false;
		}
		if (key == "duty")
			ins.duty = v;
		else if (key == "attack")
			ins.attack = v;
		else if (key == "decay")
			ins.decay = v;
		else if (key == "sustain")
			ins.sustain = v;
		else if (key == "release")
			ins.release = v;
		else if (key == "gain")
			ins.gain = v;
		else if (key == "pan")
			ins.pan = v;
		else if (key == "lowpass")
			ins.lowpass = v;
		else if (key == "highpass")
			ins.highpass = v;
		else if (key == "strum")
			ins.strum = v;
		else if (key == "echo")
			ins.echo = v;
		else {
			error = "unknown instrument setting '" + key + "'";
			return false;
		}
	}
	return true;
}

struct Track {
	std::string instrument;
	std::vector<Note> notes; // beats from the start of the track
	double beats = 0;
};

struct Section {
	int bars = 0;
	std::vector<Track> tracks;
};

} // namespace

double noteFrequency(const std::string &name) {
	static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G above C
	if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
		return 0;
	int n = semitone[name[0] - 'A'];
	std::size_t i = 1;
	if (name[i] == '#') {
		++n;
		++i;
	} else if (name[i] == 'b') {
		--n;
		++i;
	}
	// Exactly one digit, 0 to 8, has to remain after the letter and accidental. For "Bb", i is
	// already 2, so the length test fails before a digit is looked for.
	if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
		return 0;
	const int octave = name[i] - '0';
	// MIDI numbering, where A4 is 69. Bb3 gives n = 11 - 1 = 10 and 12 * 4 + 10 = 58, 11 semitones
	// below A4, about 233.1 Hz. Cb4 gives n = -1 and so 59, the same as B3.
	const int midi = 12 * (octave + 1) + n;
	return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Notes are appended to score.notes while bars restarts at zero, so pass a fresh Score. After a
// failure score holds whatever was read up to that point.
bool parseScore(const std::string &text, Score &score, std::string &error) {
	std::map<std::string, std::vector<double>> chords;
	std::map<std::string, std::vector<double>> rhythms; // negative lengths are rests
	std::map<std::string, Section> sections;
	// Points into the sections map, whose elements stay put when others are inserted. While it is
	// set, lines are read as track lines.
	Section *open = nullptr;
	std::vector<std::string> form;

	std::istringstream in(text);
	std::string line;
	int lineNo = 0;
	auto fail = [&](const std::string &what) {
		error = "line " + std::to_string(lineNo) + ": " + what;
		return false;
	};

	while (std::getline(in, line)) {
		++lineNo;
		if (const auto hash = line.find('#'); hash != std::string::npos)
			line.erase(hash);
		const auto w = words(line);
		if (w.empty())
			continue;
		const std::string &key = w[0];
		double v = 0;

		if (open) {
			if (key == "end") {
				open = nullptr;
				continue;
			}
			// "instrument: tokens"; several lines for one instrument continue its track.
			if (key.back() != ':')
				return fail("expected 'instrument:' or 'end' in a section");
			const std::string name = key.substr(0, key.size() - 1);
			if (!score.instruments.count(name))
				return fail("unknown instrument '" + name + "'");
			// Searched again on each line rather than remembered, because adding a track can move
			// the vector's elements and leave an older pointer dangling.
			Track *track = nullptr;
			for (auto &t : open->tracks)
				if (t.instrument == name)
					track = &t;
			if (!track) {
				open->tracks.push_back({name, {}, 0});
				track = &open->tracks.back();
			}
			for (std::size_t i = 1; i < w.size(); ++i) {
				const std::string &tok = w[i];
				if (tok == "|") {
					// A bar line adds no time, it only checks the count: with 4 beats to the bar,
					// 6 beats leave a remainder of 2 and are refused.
					if (std::fmod(track->beats, score.beatsPerBar) > 1e-9)
						return fail("bar line after " + std::to_string(track->beats) + " beats, not a whole bar");
					continue;
				}
				// @CHORD*RHYTHM: the chord on each stroke of the rhythm.
				if (tok[0] == '@') {
					const auto star = tok.find('*');
					if (star == std::string::npos)
						return fail("chord token wants @CHORD*RHYTHM");
					const auto c = chords.find(tok.substr(1, star - 1));
					const auto r = rhythms.find(tok.substr(star + 1));
					if (c == chords.end() || r == rhythms.end())
						return fail("unknown chord or rhythm in '" + tok + "'");
					// A rest adds no notes but still moves the track on. The rhythm 1 ~0.5 0.5 is
					// stored as 1, -0.5, 0.5: the chord sounds at beats 0 and 1.5, and the track
					// ends up 2 beats longer.
					for (double len : r->second) {
						if (len > 0)
							for (std::size_t k = 0; k < c->second.size(); ++k)
								track->notes.push_back({track->beats, len, c->second[k], 1.0, int(k), name});
						track->beats += std::fabs(len);
					}
					continue;
				}
				// NOTE[+NOTE...]:LENGTH[:VELOCITY]; "r" is a rest and "x" a drum hit.
				std::vector<std::string> parts;
				std::string part;
				std::istringstream fields(tok);
				while (std::getline(fields, part, ':'))
					parts.push_back(part);
				double len = 0, vel = 1;
				// "C4+E4:2:0.5" splits into pitches, length 2 and velocity 0.5. Both notes get the
				// same beat, with order 0 and 1, and the track then advances by 2 once.
				if (parts.size() < 2 || parts.size() > 3 || !toNumber(parts[1], len) || len <= 0 ||
						(parts.size() == 3 && !toNumber(parts[2], vel)))
					return fail("bad note '" + tok + "' (NOTE:LENGTH[:VELOCITY])");
				if (parts[0] != "r") {
					std::istringstream pitches(parts[0]);
					int order = 0;
					for (std::string p; std::getline(pitches, p, '+');) {
						// A drum hit has no pitch; 1.0 is there to pass the test for a positive
						// frequency below.
						const double f = p == "x" ? 1.0 : noteFrequency(p);
						if (f <= 0)
							return fail("bad pitch '" + p + "'");
						track->notes.push_back({track->beats, len, f, vel, order++, name});
					}
				}
				track->beats += len;
			}
			continue;
		}

		// Each condition includes the check of its arguments, so a known keyword with a bad value,
		// such as "tempo 0", falls through to the "cannot read" error at the end of the chain.
		if (key == "tempo" && w.size() == 2 && toNumber(w[1], v) && v > 0)
			score.tempo = v;
		else if (key == "beats" && w.size() == 2 && toNumber(w[1], v) && v >= 1)
			score.beatsPerBar = int(v);
		else if (key == "loop" && w.size() == 2 && (w[1] == "on" || w[1] == "off"))
			score.loop = w[1] == "on";
		else if (key == "tail" && w.size() == 2 && toNumber(w[1], v) && v >= 0)
			score.tail = v;
		else if (key == "echo" && w.size() == 3 && toNumber(w[1], score.echoTime) && toNumber(w[2], score.echoFeedback))
			continue;
		else if (key == "instrument" && w.size() >= 2) {
			Instrument ins;
			std::string what;
			if (!parseInstrument(w, ins, what))
				return fail(what);
			score.instruments[w[1]] = ins;
		} else if (key == "chord" && w.size() >= 3) {
			std::vector<double> f;
			for (std::size_t i = 2; i < w.size(); ++i) {
				f.push_back(noteFrequency(w[i]));
				if (f.back() <= 0)
					return fail("bad pitch '" + w[i] + "' in chord");
			}
			chords[w[1]] = f;
		} else if (key == "rhythm" && w.size() >= 3) {
			std::vector<double> r;
			double total = 0;
			for (std::size_t i = 2; i < w.size(); ++i) {
				const bool rest = w[i][0] == '~';
				if (!toNumber(rest ? w[i].substr(1) : w[i], v) || v <= 0)
					return fail("bad rhythm length '" + w[i] + "'");
				// Lengths were checked to be above zero, so the sign is free to mark a rest.
				r.push_back(rest ? -v : v);
				total += v;
			}
			rhythms[w[1]] = r;
		} else if (key == "section" && w.size() == 3 && toNumber(w[2], v) && v >= 1) {
			// A second section of the same name is an error, whereas a later instrument, chord or
			// rhythm replaces the earlier one.
			if (sections.count(w[1]))
				return fail("section '" + w[1] + "' defined twice");
			open = &sections[w[1]];
			open->bars = int(v);
		} else if (key == "form" && w.size() >= 2) {
			// Several form lines join up in the order they are read.
			form.insert(form.end(), w.begin() + 1, w.end());
		} else
			return fail("cannot read '" + line + "'");
	}
	if (open)
		return fail("section not closed with 'end'");
	if (form.empty())
		return fail("no 'form' line");

	// Lay the sections out one after another; a short track repeats to fill its section.
	double at = 0;
	score.bars = 0;
	for (const auto &name : form) {
		const auto it = sections.find(name);
		if (it == sections.end()) {
			error = "form names unknown section '" + name + "'";
			return false;
		}
		const double sectionBeats = it->second.bars * score.beatsPerBar;
		for (const auto &track : it->second.tracks) {
			// A track with bar lines but no notes or rests has zero length; skipping it avoids
			// dividing by zero.
			if (track.beats <= 0)
				continue;
			const double reps = sectionBeats / track.beats;
			// In a section of 2 bars of 4 beats, a 4-beat track gives 8 / 4 = 2 repeats, while a
			// 3-beat one gives 2.67 and is refused. So is a 16-beat track, at 0.5.
			if (std::fabs(reps - std::round(reps)) > 1e-9) {
				error = "section '" + name + "': track '" + track.instrument + "' lasts " +
						std::to_string(track.beats) + " beats, which does not fill " + std::to_string(sectionBeats) +
						" evenly";
				return false;
			}
			// Each note is copied before it is shifted, as the same section may come up again in
			// the form. With at = 8 and a 4-beat track, a note on beat 1 lands on 9 and then 13.
			for (int r = 0; r < int(std::round(reps)); ++r)
				for (Note n : track.notes) {
					n.beat += at + r * track.beats;
					score.notes.push_back(n);
				}
		}
		at += sectionBeats;
		score.bars += it->second.bars;
	}
	return true;
}

} // namespace synth
