// AudioPlayer: the game's background music (one track at a time) and sound effects. It is
// process-wide (getInstance) and never destroyed, so shutdown() stays safe from other objects'
// destructors at exit. The launcher calls start() once the platform is up and shutdown() before
// SDL is quit; in between the game calls it freely. Every call updates a logical state and a
// bounded call record (stateJson, for automation dumps); only with a device open does it also
// play through SDL_mixer. Without one (headless, no device could be opened, before start())
// calls update the state only and the game runs on silently. Main thread only: the mixer's own
// thread never calls back into this class. No function throws.
#pragma once

#include "engine/call_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioPlayer {
public:
	enum class Output {
		Device, // the default audio device; if it cannot be opened, one log line and no sound
		Record, // headless runs: no device is touched
	};
	// Older entries of "calls" and "effectsPlayed" are dropped (and counted) beyond this.
	static constexpr size_t maxRecorded = 1000;

	static AudioPlayer &getInstance();
	AudioPlayer(const AudioPlayer &) = delete;
	AudioPlayer &operator=(const AudioPlayer &) = delete;

	// Ends an earlier start() first. The call record is kept.
	void start(Output p_output);
	// Closes the device, frees music and effects, and returns the logical state (music, volumes,
	// preloads) to that of a fresh process; the call record is kept. Safe to call twice.
	void shutdown();
	// Whether sound really reaches a device (false for Record and when opening failed).
	bool hasDevice() const { return device_ != nullptr; }

	// File names are bare asset names, found through FilePaths. A file that is missing or cannot
	// be decoded is logged once per name and is then silent; the state still shows the request.
	void preloadBackgroundMusic(std::string_view p_file);
	// Loads if needed and replaces whatever music was playing (even if the new file fails).
	void playBackgroundMusic(std::string_view p_file, bool p_loop);
	// Pause, resume and stop do nothing when there is nothing to pause, resume or stop.
	void stopBackgroundMusic();
	void pauseBackgroundMusic();
	void resumeBackgroundMusic();
	// 0..1, clamped; NaN is refused with a log line. Also applies to music that plays later.
	void setBackgroundMusicVolume(float p_volume);
	float getBackgroundMusicVolume() const { return musicVolume_; }
	// True from play until stop, also while paused, and also after a track that does not loop
	// has ended: the state is logical, so it is the same with and without a device.
	bool isBackgroundMusicPlaying() const { return musicPlaying_; }
	bool isBackgroundMusicPaused() const { return musicPaused_; }

	// 0..1, clamped; NaN is refused with a log line. Applies to effects already playing too.
	void setEffectsVolume(float p_volume);
	float getEffectsVolume() const { return effectsVolume_; }
	// Plays once, or until shutdown when looping. p_pitch is accepted and ignored (the mixer has
	// no pitch); p_pan -1 (left) .. 1 (right); p_gain 0..1 multiplies the effects volume.
	// Out-of-range pan and gain are clamped, NaN ones read as the defaults.
	void playEffect(std::string_view p_file, bool p_loop = false, float p_pitch = 1.0f, float p_pan = 0.0f,
			float p_gain = 1.0f);

	// The logical state and the calls made, as a JSON object:
	// {"music": name or null, "musicPlaying", "musicPaused", "musicLoop", "musicVolume",
	//  "effectsVolume", "preloaded": [names], "effectsPlayed": [names], "effectsPlayedDropped",
	//  "calls": ["playBackgroundMusic LifeofRiley.mp3 loop", ...], "callsDropped"}.
	std::string stateJson() const;
	// Clears the calls and the effects played (tests, scripts); the logical state stays.
	void resetRecord();

private:
	// SDL_mixer handles and caches; defined with the device side in engine/backend/sdl_audio.cpp.
	struct Device;

	AudioPlayer() = default;
	void resetState();

	// The device side (engine/backend/sdl_audio.cpp). Each is called only while device_ is set,
	// except openDevice, which sets it, or logs one line and leaves it null.
	void openDevice();
	void closeDevice();
	void deviceLoadMusic(const std::string &p_file);
	void devicePlayMusic(const std::string &p_file, bool p_loop);
	void deviceStopMusic();
	void devicePauseMusic();
	void deviceResumeMusic();
	void deviceApplyMusicVolume();
	void deviceApplyEffectsVolume();
	void devicePlayEffect(std::string_view p_file, bool p_loop, float p_pan, float p_gain);

	Device *device_ = nullptr;

	std::string music_; // empty: none
	bool musicPlaying_ = false;
	bool musicPaused_ = false;
	bool musicLoop_ = false;
	float musicVolume_ = 1.0f;
	float effectsVolume_ = 1.0f;
	std::vector<std::string> preloaded_; // in order of first request, each once

	CallRecord calls_{maxRecorded};
	CallRecord effectsPlayed_{maxRecorded};
};

} // namespace engine
