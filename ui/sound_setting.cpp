/*
 * Keeps the background music, the stored setting and the toggle picture in step. Building a screen
 * goes through applySoundSetting, which only reads the store and brings the music into line; a tap
 * goes through toggleSound, which changes all three.
 */
#include "sound_setting.h"

#include "engine/audio_player.h"
#include "engine/key_value_store.h"
#include "button_names.h"
#include "style.h"

namespace zest {

using namespace engine;

const char *applySoundSetting(MusicVolume p_volume) {
	AudioPlayer &audio = AudioPlayer::getInstance();
	if (KeyValueStore::getInstance().getInteger(kPlayAudioKey) == 1) {
		const bool playing = audio.isBackgroundMusicPlaying();
		if (p_volume == MusicVolume::Always || !playing) {
			audio.setBackgroundMusicVolume(1.0f);
		}
		if (!playing) {
			audio.playBackgroundMusic(kMusicFile, true);
		}
		return kSoundOnPicture;
	}
	audio.stopBackgroundMusic();
	return kSoundOffPicture;
}

void toggleSound(Button &p_toggle) {
	KeyValueStore &store = KeyValueStore::getInstance();
	AudioPlayer &audio = AudioPlayer::getInstance();
	// Both 2 and the unset 0 take the else branch, so the first tap on a fresh store turns the
	// sound on.
	if (store.getInteger(kPlayAudioKey) == 1) {
		p_toggle.loadTextureNormal(kSoundOffPicture);
		audio.stopBackgroundMusic();
		store.setInteger(kPlayAudioKey, 2);
	} else {
		p_toggle.loadTextureNormal(kSoundOnPicture);
		audio.setBackgroundMusicVolume(1.0f);
		audio.playBackgroundMusic(kMusicFile, true);
		store.setInteger(kPlayAudioKey, 1);
	}
	store.flush();
}

RefPtr<Button> addFrontEndVolumeButton(Node &p_screen, float p_width, float p_height, const Button::Listener &p_listener) {
	// Asking for the picture also starts or stops the music, so building the button is enough to
	// apply the setting.
	RefPtr<Button> toggle = makeImageButton(applySoundSetting(MusicVolume::WhenStarting));
	toggle->setColor(kBlack);
	toggle->setWAuto(p_width * 0.0625f);
	toggle->setPosition(p_width - 1.1f * toggle->getW(), p_height - 1.1f * toggle->getH());
	toggle->setName(buttons::kVolume);
	toggle->addTouchEventListener(p_listener);
	p_screen.addChild(toggle);
	return toggle;
}

} // namespace zest
