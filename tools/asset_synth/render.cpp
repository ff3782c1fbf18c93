#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDt = 1.0 / kSampleRate;

// Deterministic noise, so every build makes the same file.
struct Noise {
	std::uint32_t state = 0x2545F491u;
	double next() {
		state = state * 1664525u + 1013904223u;
		return double(state >> 8) / double(1u << 23) - 1.0;
	}
};

// Takes the corner off a naive saw or square wave's jump (fewer aliasing whistles).
double polyBlep(double phase, double step) {
	if (phase < step) {
		const double t = phase / step;
		return t + t - t * t - 1.0;
	}
	if (phase > 1.0 - step) {
		const double t = (phase - 1.0) / step;
		return t * t + t + t + 1.0;
	}
	return 0.0;
}

struct OnePole {
	double a = 0, y = 0;
	bool on = false;
	void setCutoff(double hz) {
		on = hz > 0;
		a = on ? 1.0 - std::exp(-2.0 * kPi * hz * kDt) : 0.0;
	}
	double low(double x) { return on ? (y += a * (x - y)) : x; }
	double high(double x) { return on ? x - (y += a * (x - y)) : x; }
};

double envelope(const Instrument &ins, double t, double gate) {
	const double attack = std::max(ins.attack, 0.002);
	auto held = [&](double u) {
		if (u < attack)
			return u / attack;
		if (u < attack + ins.decay)
			return 1.0 - (1.0 - ins.sustain) * (u - attack) / std::max(ins.decay, 1e-6);
		return ins.sustain;
	};
	if (t < gate)
		return held(t);
	const double release = std::max(ins.release, 0.005);
	const double level = held(gate);
	return t - gate < release ? level * (1.0 - (t - gate) / release) : 0.0;
}

// Adds one note into the stereo mix (and into the echo send).
void renderNote(const Score &score, const Instrument &ins, const Note &note, std::vector<double> &mix,
		std::vector<double> &send, Noise &noise) {
	const double start = note.beat * score.secondsPerBeat() + note.order * ins.strum;
	const double gate = std::max(note.length * score.secondsPerBeat() - note.order * ins.strum, 0.01);
	const double life = gate + std::max(ins.release, 0.005);
	const std::size_t first = std::size_t(std::llround(start * kSampleRate));
	const std::size_t count = std::size_t(life * kSampleRate);
	const std::size_t frames = mix.size() / 2;
	const double left = std::cos((ins.pan + 1.0) * kPi / 4.0), right = std::sin((ins.pan + 1.0) * kPi / 4.0);
	const double level = ins.gain * note.velocity;

	OnePole lp, hp;
	lp.setCutoff(ins.lowpass);
	hp.setCutoff(ins.highpass);
	double phase = 0;
	std::vector<double> string; // plucked-string delay line
	std::size_t stringAt = 0;
	if (ins.wave == Wave::Pluck) {
		string.resize(std::max<std::size_t>(2, std::size_t(kSampleRate / note.frequency)));
		double smooth = 0, mean = 0;
		for (auto &s : string)
			mean += (s = smooth = 0.5 * smooth + 0.5 * noise.next());
		// A string's average never dies away: start it at zero so the mix carries no offset.
		mean /= double(string.size());
		for (auto &s : string)
			s -= mean;
	}

	for (std::size_t i = 0; i < count && first + i < frames; ++i) {
		const double t = double(i) * kDt;
		double f = note.frequency;
		if (ins.vibratoRate > 0)
			f *= 1.0 + ins.vibratoDepth * std::sin(2.0 * kPi * ins.vibratoRate * t) * std::min(1.0, t / 0.15);
		const double step = f * kDt;
		double x = 0;
		switch (ins.wave) {
			case Wave::Sine:
				x = std::sin(2.0 * kPi * phase);
				break;
			case Wave::Triangle:
				x = 4.0 * std::fabs(phase - 0.5) - 1.0;
				break;
			case Wave::Saw:
				x = 2.0 * phase - 1.0 - polyBlep(phase, step);
				break;
			case Wave::Square: {
				double shifted = phase - ins.duty;
				if (shifted < 0)
					shifted += 1.0;
				x = (phase < ins.duty ? 1.0 : -1.0) + polyBlep(phase, step) - polyBlep(shifted, step);
				break;
			}
			case Wave::Noise:
				x = noise.next();
				break;
			case Wave::Pluck: {
				const std::size_t next = (stringAt + 1) % string.size();
				x = string[stringAt];
				string[stringAt] = 0.4985 * (string[stringAt] + string[next]);
				stringAt = next;
				break;
			}
			case Wave::Bell: {
				// Modes of a struck bar: inharmonic partials that die away faster the higher they are.
				static const double ratio[] = {1.0, 2.76, 5.40, 8.93};
				static const double amp[] = {1.0, 0.45, 0.22, 0.12};
				for (int k = 0; k < 4; ++k)
					x += amp[k] * std::sin(2.0 * kPi * phase * ratio[k]) * std::exp(-t * (1.5 + 3.0 * k));
				break;
			}
			case Wave::Kick: {
				const double sweep = 48.0 + 120.0 * std::exp(-t / 0.035);
				phase += sweep * kDt;
				x = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.22);
				break;
			}
			case Wave::Snare:
				x = 0.75 * noise.next() * std::exp(-t / 0.10) +
					0.5 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.06);
				break;
			case Wave::Hat:
				x = noise.next() * std::exp(-t / 0.028);
				break;
		}
		if (ins.wave != Wave::Kick) {
			phase += step;
			phase -= std::floor(phase);
		} else
			phase -= std::floor(phase);
		x = hp.high(lp.low(x)) * envelope(ins, t, gate) * level;
		const std::size_t at = 2 * (first + i);
		mix[at] += x * left;
		mix[at + 1] += x * right;
		send[at] += x * left * ins.echo;
		send[at + 1] += x * right * ins.echo;
	}
}

} // namespace

std::vector<std::int16_t> render(const Score &score) {
	const std::size_t body = std::size_t(std::llround(score.lengthInSeconds() * kSampleRate));
	const std::size_t tail = std::size_t(std::llround(score.tail * kSampleRate));
	std::vector<double> mix(2 * (body + tail), 0.0), send(mix.size(), 0.0);
	Noise noise;
	for (const auto &note : score.notes) {
		const auto it = score.instruments.find(note.instrument);
		if (it != score.instruments.end())
			renderNote(score, it->second, note, mix, send, noise);
	}

	// A ping-pong echo for a little room: each repeat crosses to the other side.
	if (score.echoTime > 0) {
		const std::size_t delay = std::size_t(score.echoTime * kSampleRate);
		for (std::size_t i = delay; i < mix.size() / 2; ++i) {
			send[2 * i] += score.echoFeedback * send[2 * (i - delay) + 1];
			send[2 * i + 1] += score.echoFeedback * send[2 * (i - delay)];
		}
		for (std::size_t i = 0; i + 2 * delay < mix.size(); ++i)
			mix[i + 2 * delay] += send[i];
	}

	std::size_t frames = body + tail;
	if (score.loop) {
		// What rings on past the last bar is what would be heard over the first bars of the
		// next pass: fold it in, so the loop point is seamless.
		for (std::size_t i = 0; i < 2 * tail; ++i)
			mix[i % (2 * body)] += mix[2 * body + i];
		frames = body;
	} else {
		const std::size_t fade = std::min<std::size_t>(frames, kSampleRate / 50);
		for (std::size_t i = 0; i < fade; ++i) {
			const double g = double(i) / double(fade);
			mix[2 * (frames - 1 - i)] *= g;
			mix[2 * (frames - 1 - i) + 1] *= g;
		}
	}

	// Block what offset is left (drum decays). For a loop the filter runs over it once first, so
	// it starts in the state the end of the previous pass leaves it in.
	{
		const double r = 1.0 - 2.0 * kPi * 10.0 * kDt;
		double xl = 0, yl = 0, xr = 0, yr = 0;
		for (int pass = score.loop ? 0 : 1; pass < 2; ++pass)
			for (std::size_t i = 0; i < frames; ++i) {
				const double l = mix[2 * i], rr = mix[2 * i + 1];
				yl = l - xl + r * yl;
				yr = rr - xr + r * yr;
				xl = l;
				xr = rr;
				if (pass == 1) {
					mix[2 * i] = yl;
					mix[2 * i + 1] = yr;
				}
			}
	}

	double peak = 1e-9;
	for (std::size_t i = 0; i < 2 * frames; ++i)
		peak = std::max(peak, std::fabs(mix[i]));
	const double gain = 0.85 / peak;
	std::vector<std::int16_t> out(2 * frames);
	for (std::size_t i = 0; i < out.size(); ++i)
		out[i] = std::int16_t(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767.0));
	return out;
}

bool writeWav(const std::string &path, const std::vector<std::int16_t> &samples) {
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	auto u32 = [&](std::uint32_t v) {
		const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
		out.write(b, 4);
	};
	auto u16 = [&](std::uint16_t v) {
		const char b[2] = {char(v), char(v >> 8)};
		out.write(b, 2);
	};
	const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
	out.write("RIFF", 4);
	u32(36 + bytes);
	out.write("WAVEfmt ", 8);
	u32(16);
	u16(1);
	u16(2);
	u32(kSampleRate);
	u32(kSampleRate * 4);
	u16(4);
	u16(16);
	out.write("data", 4);
	u32(bytes);
	for (std::int16_t s : samples)
		u16(std::uint16_t(s));
	return bool(out);
}

} // namespace synth
