// The SDL-free half of AudioPlayer: the logical state, the call record and its JSON. The device
// half lives in engine/backend/sdl_audio.cpp.
#include "engine/audio_player.h"

#include "engine/log.h"
#include "engine/number_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

using Json = nlohmann::json;

// Shortest text that reads back as the same float: "0.3", not "0.30000001192092896".
std::string shortFloat(float p_value) {
	char buffer[kFloatTextSize];
	return std::string(shortestText(p_value, buffer));
}

// A float as the JSON number its short text means.
Json jsonNumber(float p_value) {
	// JSON has no NaN or infinity, so these are written as null.
	if (!std::isfinite(p_value)) {
		return nullptr;
	}
	return std::strtod(shortFloat(p_value).c_str(), nullptr);
}

} // namespace

AudioPlayer &AudioPlayer::getInstance() {
	// Never destroyed: the platform's own static may shut audio down after this one would die.
	static AudioPlayer *player = new AudioPlayer();
	return *player;
}

// Shutting down first means a second start() closes the open device and begins from the default
// state. The methods below call the device half only while device_ is set; the logical state and
// the record are kept either way.
void AudioPlayer::start(Output p_output) {
	shutdown();
	if (p_output == Output::Device) {
		openDevice();
	}
}

void AudioPlayer::shutdown() {
	if (device_) {
		closeDevice();
	}
	resetState();
}

// Leaves calls_ and effectsPlayed_ alone, so the record outlives a shutdown or restart until
// resetRecord().
void AudioPlayer::resetState() {
	music_.clear();
	musicPlaying_ = false;
	musicPaused_ = false;
	musicLoop_ = false;
	musicVolume_ = 1.0f;
	effectsVolume_ = 1.0f;
	preloaded_.clear();
}

void AudioPlayer::preloadBackgroundMusic(std::string_view p_file) {
	calls_.add("preloadBackgroundMusic ").append(p_file);
	std::string file(p_file);
	// The list names each file once, in the order of first request, while the record and the
	// device get every request.
	if (std::find(preloaded_.begin(), preloaded_.end(), file) == preloaded_.end()) {
		preloaded_.push_back(file);
	}
	if (device_) {
		deviceLoadMusic(file);
	}
}

void AudioPlayer::playBackgroundMusic(std::string_view p_file, bool p_loop) {
	calls_.add("playBackgroundMusic ").append(p_file).append(p_loop ? " loop" : "");
	std::string file(p_file);
	// The state says what was asked for, not whether the file could be played. New music replaces
	// the old and is never paused, even if the old was.
	music_ = file;
	musicPlaying_ = true;
	musicPaused_ = false;
	musicLoop_ = p_loop;
	if (device_) {
		devicePlayMusic(file, p_loop);
	}
}

void AudioPlayer::stopBackgroundMusic() {
	calls_.add("stopBackgroundMusic");
	// Recorded before this test, so the record shows a stop that had nothing to stop, while the
	// device is left alone. Pause and resume do the same.
	if (!musicPlaying_) {
		return;
	}
	music_.clear();
	musicPlaying_ = false;
	musicPaused_ = false;
	musicLoop_ = false;
	if (device_) {
		deviceStopMusic();
	}
}

void AudioPlayer::pauseBackgroundMusic() {
	calls_.add("pauseBackgroundMusic");
	if (!musicPlaying_ || musicPaused_) {
		return;
	}
	// musicPlaying_ stays true: paused music still counts as playing, so it can be stopped, and a
	// second pause changes nothing.
	musicPaused_ = true;
	if (device_) {
		devicePauseMusic();
	}
}

void AudioPlayer::resumeBackgroundMusic() {
	calls_.add("resumeBackgroundMusic");
	// This test is enough, because musicPaused_ is set only while music plays and is cleared
	// whenever it stops or is replaced.
	if (!musicPaused_) {
		return;
	}
	musicPaused_ = false;
	if (device_) {
		deviceResumeMusic();
	}
}

void AudioPlayer::setBackgroundMusicVolume(float p_volume) {
	calls_.add("setBackgroundMusicVolume ").append(p_volume);
	// Needed before the clamp, which would let NaN through, as every comparison with it is false.
	// The record keeps the value as given: 1.5 is recorded as 1.5 but applied as 1.
	if (std::isnan(p_volume)) {
		log::warn("audio", "music volume NaN ignored: give a volume from 0 to 1");
		return;
	}
	musicVolume_ = std::clamp(p_volume, 0.0f, 1.0f);
	if (device_) {
		deviceApplyMusicVolume();
	}
}

void AudioPlayer::setEffectsVolume(float p_volume) {
	calls_.add("setEffectsVolume ").append(p_volume);
	if (std::isnan(p_volume)) {
		log::warn("audio", "effects volume NaN ignored: give a volume from 0 to 1");
		return;
	}
	effectsVolume_ = std::clamp(p_volume, 0.0f, 1.0f);
	if (device_) {
		deviceApplyEffectsVolume();
	}
}

void AudioPlayer::playEffect(std::string_view p_file, bool p_loop, float p_pitch, float p_pan, float p_gain) {
	// Defaults are left out, so the common call reads "playEffect ChaChing.mp3".
	CallRecord::Entry call = calls_.add("playEffect ").append(p_file);
	if (p_loop) {
		call.append(" loop");
	}
	if (p_pitch != 1.0f) {
		call.append(" pitch=").append(p_pitch);
	}
	if (p_pan != 0.0f) {
		call.append(" pan=").append(p_pan);
	}
	if (p_gain != 1.0f) {
		call.append(" gain=").append(p_gain);
	}
	// A second list with bare file names only, without the options that calls_ shows.
	effectsPlayed_.add(p_file);
	if (device_) {
		// Out-of-range values are limited for the device only, after the record took them as
		// given. An effect should still be heard, so NaN does not reject the call: it becomes
		// centre for pan and full volume for gain.
		const float pan = std::isnan(p_pan) ? 0.0f : std::clamp(p_pan, -1.0f, 1.0f);
		const float gain = std::isnan(p_gain) ? 1.0f : std::clamp(p_gain, 0.0f, 1.0f);
		devicePlayEffect(p_file, p_loop, pan, gain);
	}
}

std::string AudioPlayer::stateJson() const {
	try {
		Json state = Json::object();
		// Stopping clears the name, so "music" is null whenever no music is current, rather than
		// an empty string.
		state["music"] = music_.empty() ? Json(nullptr) : Json(music_);
		state["musicPlaying"] = musicPlaying_;
		state["musicPaused"] = musicPaused_;
		state["musicLoop"] = musicLoop_;
		state["musicVolume"] = jsonNumber(musicVolume_);
		state["effectsVolume"] = jsonNumber(effectsVolume_);
		state["preloaded"] = preloaded_;
		state["effectsPlayed"] = effectsPlayed_.entries();
		state["effectsPlayedDropped"] = effectsPlayed_.dropped();
		state["calls"] = calls_.entries();
		state["callsDropped"] = calls_.dropped();
		// File names come from the game and need not be UTF-8; the dump must still be written.
		return state.dump(-1, ' ', false, Json::error_handler_t::replace);
	} catch (const std::exception &error) {
		log::error("audio", "state could not be written: ", error.what());
		return "{}";
	}
}

// The counterpart of resetState(): the history goes, while current music, volumes and the
// preloaded list stay, so a new record can begin in the middle of playback.
void AudioPlayer::resetRecord() {
	calls_.clear();
	effectsPlayed_.clear();
}

} // namespace engine
