// The sound setting and the sound toggles. "playAudio" in the store is 1 (sound on), 2 (off) or
// 0 (never set, which counts as off). Only the background music follows it here; the one sound
// effect checks the setting itself when it plays. The music is not tied to a screen: it plays on
// across scene changes.
#pragma once

#include "engine/button.h"

namespace zest {

inline constexpr const char *kPlayAudioKey = "playAudio";
inline constexpr const char *kMusicFile = "LifeofRiley.mp3";
inline constexpr const char *kSoundOnPicture = "soundOn.png";
inline constexpr const char *kSoundOffPicture = "soundOff.png";

// When a screen with a toggle is built, the volume is set to full either only when the music is
// started (front-end screens) or every time (the game's and the tutorial's options).
enum class MusicVolume { WhenStarting, Always };

// Applies the stored setting: with sound on, starts the music looping unless it already plays;
// otherwise stops it. Returns the toggle picture that shows the setting.
const char *applySoundSetting(MusicVolume p_volume);

// The release of a "volume" toggle: switches the setting and the music, shows the new picture on
// p_toggle and flushes the store.
void toggleSound(engine::Button &p_toggle);

// The front-end screens' toggle: the setting's picture drawn black, W × 0.0625 wide, near the
// top-right corner, named "volume", added to p_screen with p_listener.
engine::RefPtr<engine::Button> addFrontEndVolumeButton(engine::Node &p_screen, float p_width, float p_height,
		const engine::Button::Listener &p_listener);

} // namespace zest
