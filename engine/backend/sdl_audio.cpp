// The device half of AudioPlayer, over SDL_mixer: one music stream and a pool of effect
// channels. Music and effects are loaded once per name and kept until shutdown; a name that
// failed (as music or as an effect) is remembered, so it is logged once and not tried again.
#include "engine/audio_player.h"

#include "engine/file_paths.h"
#include "engine/log.h"
#include "engine/whole_file.h"
#include "library_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace engine {
namespace {

constexpr const char *tag = "audio";
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
// The game plays one effect at a time; the pool grows only for bursts, up to this.
constexpr int kInitialEffectChannels = 8;
constexpr int kMaxEffectChannels = 32;

int mixerVolume(float p_volume) { return int(std::lround(p_volume * MIX_MAX_VOLUME)); }

// Sound files are read whole, and never from a special file; the game's music is under 2 MB.
constexpr std::uintmax_t kMaxSoundFileBytes = 64u << 20;

// Reads p_name's file into r_bytes, or logs why not. An empty path is either missing, or refused
// by FilePaths, which has logged that already.
bool readSound(const std::string &p_name, const char *p_kind, std::string &r_bytes) {
	const std::filesystem::path path = FilePaths::getInstance().fullPathFor(p_name);
	if (path.empty()) {
		if (FilePaths::isBareName(p_name)) {
			log::warn(tag, p_kind, " '", p_name, "' is not in the asset search paths; it stays silent");
		}
		return false;
	}
	std::string problem;
	if (readRegularFile(path, kMaxSoundFileBytes, r_bytes, problem) != ReadResult::Read) {
		log::warn(tag, p_kind, " '", p_name, "' cannot be read (", problem.empty() ? "it vanished" : problem,
				"); it stays silent");
		return false;
	}
	return true;
}

// Decodes p_bytes with p_decode, catching what the decoder prints: a file it complained about
// is damaged and refused, so that no line of its own ever reaches the console.
template <typename Handle>
Handle *decodeSound(const std::string &p_name, const char *p_kind, const std::string &p_bytes,
		Handle *(*p_decode)(const std::string &), void (*p_free)(Handle *)) {
	Handle *handle = nullptr;
	const std::string complaints = summariseLibraryOutput(captureStandardError([&] { handle = p_decode(p_bytes); }));
	if (!handle) {
		log::warn(tag, p_kind, " '", p_name, "' could not be decoded (", Mix_GetError(),
				complaints.empty() ? "" : "; the decoder said: ", complaints, "); it stays silent");
		return nullptr;
	}
	if (!complaints.empty()) {
		p_free(handle);
		log::warn(tag, p_kind, " '", p_name, "' is damaged (the decoder said: ", complaints, "); it stays silent");
		return nullptr;
	}
	return handle;
}

SDL_RWops *readerOf(const std::string &p_bytes) { return SDL_RWFromConstMem(p_bytes.data(), int(p_bytes.size())); }

Mix_Music *decodeMusic(const std::string &p_bytes) {
	Mix_Music *music = Mix_LoadMUS_RW(readerOf(p_bytes), 1);
	// Music is decoded as it plays, on the mixer's thread, where the decoder's complaints could
	// not be caught; decoded once whole here, a damaged file shows now.
	if (music) {
		if (Mix_Chunk *whole = Mix_LoadWAV_RW(readerOf(p_bytes), 1)) {
			Mix_FreeChunk(whole);
		}
	}
	return music;
}

Mix_Chunk *decodeEffect(const std::string &p_bytes) { return Mix_LoadWAV_RW(readerOf(p_bytes), 1); }

} // namespace

struct AudioPlayer::Device {
	std::map<std::string, Mix_Music *, std::less<>> music;
	// The files of the loaded music, which the mixer reads while it plays.
	std::map<std::string, std::string, std::less<>> musicFiles;
	std::map<std::string, Mix_Chunk *, std::less<>> effects;
	std::set<std::string, std::less<>> failed;
	// The gain each channel's effect was started with, so a new effects volume can be applied
	// to what is playing.
	std::vector<float> channelGain;
	bool mixerInitialised = false;

	Mix_Music *findMusic(const std::string &p_name) {
		if (auto found = music.find(p_name); found != music.end()) {
			return found->second;
		}
		if (failed.contains(p_name)) {
			return nullptr;
		}
		std::string &file = musicFiles[p_name];
		Mix_Music *loaded = readSound(p_name, "music", file) ? decodeSound(p_name, "music", file, &decodeMusic, &Mix_FreeMusic)
														   : nullptr;
		if (loaded) {
			music.emplace(p_name, loaded);
		} else {
			musicFiles.erase(p_name);
			failed.insert(p_name);
		}
		return loaded;
	}

	// Looked up by view: a sale's sound is found again without making a string.
	Mix_Chunk *findEffect(std::string_view p_name) {
		if (auto found = effects.find(p_name); found != effects.end()) {
			return found->second;
		}
		if (failed.contains(p_name)) {
			return nullptr;
		}
		std::string name(p_name);
		std::string file;
		Mix_Chunk *loaded =
				readSound(name, "effect", file) ? decodeSound(name, "effect", file, &decodeEffect, &Mix_FreeChunk) : nullptr;
		if (loaded) {
			effects.emplace(std::move(name), loaded);
		} else {
			failed.insert(std::move(name));
		}
		return loaded;
	}

	// A channel that plays nothing, growing the pool if all are busy, else the oldest one.
	int freeChannel() {
		int channel = Mix_GroupAvailable(-1);
		if (channel >= 0) {
			return channel;
		}
		const int count = int(channelGain.size());
		if (count < kMaxEffectChannels) {
			const int grown = Mix_AllocateChannels(std::min(count * 2, kMaxEffectChannels));
			channelGain.resize(size_t(grown), 1.0f);
			if (grown > count) {
				return count;
			}
		}
		channel = Mix_GroupOldest(-1);
		if (channel >= 0) {
			Mix_HaltChannel(channel);
		}
		return channel;
	}
};

void AudioPlayer::openDevice() {
	// The sound system's own libraries print their complaints (no card, no sound server) while a
	// device opens; caught, they reach the log as one line.
	std::string said;
	auto quietly = [&said](auto p_call) {
		int result = 0;
		said += captureStandardError([&] { result = p_call(); });
		return result;
	};
	auto reportLibraries = [&said] {
		if (const std::string summary = summariseLibraryOutput(said); !summary.empty()) {
			log::info(tag, "the sound libraries said: ", summary);
		}
	};
	if (quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) {
		reportLibraries();
		log::warn(tag, "no audio device could be opened (", SDL_GetError(), "); the game runs without sound");
		return;
	}
	// The MP3 decoder may be a library loaded here; WAV needs none, so a failure is no reason to stop.
	const bool mixerInitialised = (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0;
	if (!mixerInitialised) {
		log::debug(tag, "no MP3 decoder (", Mix_GetError(), ")");
	}
	const int opened = quietly([] { return Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames); });
	reportLibraries();
	if (opened != 0) {
		log::warn(tag, "no audio device could be opened (", Mix_GetError(), "); the game runs without sound");
		if (mixerInitialised) {
			Mix_Quit();
		}
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		return;
	}
	device_ = new Device();
	device_->mixerInitialised = mixerInitialised;
	device_->channelGain.assign(size_t(Mix_AllocateChannels(kInitialEffectChannels)), 1.0f);
	deviceApplyMusicVolume();
	deviceApplyEffectsVolume();
	log::debug(tag, "audio device open through '", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", "'");
}

void AudioPlayer::closeDevice() {
	Mix_HaltChannel(-1);
	Mix_HaltMusic();
	for (auto &[name, chunk] : device_->effects) {
		Mix_FreeChunk(chunk);
	}
	for (auto &[name, music] : device_->music) {
		Mix_FreeMusic(music);
	}
	Mix_CloseAudio();
	if (device_->mixerInitialised) {
		Mix_Quit();
	}
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	delete device_;
	device_ = nullptr;
}

void AudioPlayer::deviceLoadMusic(const std::string &p_file) { device_->findMusic(p_file); }

void AudioPlayer::devicePlayMusic(const std::string &p_file, bool p_loop) {
	// Stopped even when the new file fails: the state names the new file, not the old one.
	Mix_HaltMusic();
	Mix_Music *music = device_->findMusic(p_file);
	if (!music) {
		return;
	}
	Mix_VolumeMusic(mixerVolume(musicVolume_));
	if (Mix_PlayMusic(music, p_loop ? -1 : 1) != 0) {
		// Dropped like a file that failed to decode, so it is logged once and not tried again.
		log::warn(tag, "music '", p_file, "' could not be played (", Mix_GetError(), "); it stays silent");
		Mix_FreeMusic(music);
		device_->music.erase(p_file);
		device_->musicFiles.erase(p_file);
		device_->failed.insert(p_file);
	}
}

void AudioPlayer::deviceStopMusic() { Mix_HaltMusic(); }

void AudioPlayer::devicePauseMusic() { Mix_PauseMusic(); }

void AudioPlayer::deviceResumeMusic() { Mix_ResumeMusic(); }

void AudioPlayer::deviceApplyMusicVolume() { Mix_VolumeMusic(mixerVolume(musicVolume_)); }

void AudioPlayer::deviceApplyEffectsVolume() {
	for (size_t channel = 0; channel < device_->channelGain.size(); ++channel) {
		Mix_Volume(int(channel), mixerVolume(effectsVolume_ * device_->channelGain[channel]));
	}
}

void AudioPlayer::devicePlayEffect(std::string_view p_file, bool p_loop, float p_pan, float p_gain) {
	Mix_Chunk *chunk = device_->findEffect(p_file);
	if (!chunk) {
		return;
	}
	const int channel = device_->freeChannel();
	if (channel < 0) {
		return;
	}
	// Volume and pan are set while the channel is idle, so no sample plays at the old ones.
	device_->channelGain[size_t(channel)] = p_gain;
	Mix_Volume(channel, mixerVolume(effectsVolume_ * p_gain));
	// Balance, not constant power: the centre keeps full volume in both ears, and 255/255
	// removes the panning a previous effect left on this channel.
	const auto left = Uint8(std::lround(255.0f * (p_pan > 0 ? 1.0f - p_pan : 1.0f)));
	const auto right = Uint8(std::lround(255.0f * (p_pan < 0 ? 1.0f + p_pan : 1.0f)));
	Mix_SetPanning(channel, left, right);
	if (Mix_PlayChannel(channel, chunk, p_loop ? -1 : 0) < 0) {
		log::debug(tag, "effect '", p_file, "' could not be played (", Mix_GetError(), ")");
	}
}

} // namespace engine
