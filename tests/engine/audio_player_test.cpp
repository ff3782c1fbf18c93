/*
 * Checks the audio player's logical state, its record of calls and its log lines, with and without
 * an output device. The fixture writes small sound files to a temporary folder, points the file
 * lookup at it and selects SDL's dummy driver before a test calls start. The player is a
 * singleton, so it is shut down and its record cleared around each test. Music, volumes and
 * recorded calls must follow the calls made even when nothing can be heard. Problems show up as
 * log lines, which the tests count.
 */
#include "engine/audio_player.h"

#include "engine_fixture.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::AudioPlayer;
using engine::FilePaths;
using Json = nlohmann::json;
using Output = AudioPlayer::Output;
namespace fs = std::filesystem;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Writes the lowest p_bytes bytes of the value, least significant first, whatever the host's byte
// order: 22050 (0x5622) in two bytes becomes 22 56. p_bytes must not exceed 4, or the shift would
// reach the width of the type.
void writeLittleEndian(std::ofstream &r_out, uint32_t p_value, int p_bytes) {
	for (int i = 0; i < p_bytes; ++i) {
		r_out.put(char((p_value >> (8 * i)) & 0xFF));
	}
}

// A short mono 16-bit PCM sine: the smallest real sound file the mixer decodes.
void writeSineWav(const fs::path &p_path, float p_frequency) {
	constexpr uint32_t rate = 22050;
	// 600 samples at 22050 Hz last about 27 ms.
	constexpr uint32_t samples = 600;
	std::ofstream out(p_path, std::ios::binary | std::ios::trunc);
	out.write("RIFF", 4);
	// The RIFF size counts what follows this field: 36 bytes of remaining header plus 1200 bytes
	// of samples, 1236 in all.
	writeLittleEndian(out, 36 + samples * 2, 4);
	out.write("WAVEfmt ", 8);
	writeLittleEndian(out, 16, 4);
	writeLittleEndian(out, 1, 2); // PCM
	writeLittleEndian(out, 1, 2); // mono
	writeLittleEndian(out, rate, 4);
	// Bytes per second, then bytes per sample frame, then bits per sample. They must agree with
	// each other: one channel of 16 bits is 2 bytes a frame, so 44100 bytes a second.
	writeLittleEndian(out, rate * 2, 4);
	writeLittleEndian(out, 2, 2);
	writeLittleEndian(out, 16, 2);
	out.write("data", 4);
	writeLittleEndian(out, samples * 2, 4);
	for (uint32_t i = 0; i < samples; ++i) {
		// The peak of 12000 fits a signed 16-bit sample. Going through int16_t and then uint32_t
		// keeps the two's complement bits of negative values, whose low two bytes are written.
		const double value = 12000.0 * std::sin(2.0 * std::numbers::pi * p_frequency * i / rate);
		writeLittleEndian(out, uint32_t(int16_t(std::lround(value))), 2);
	}
}

// Sets an environment variable for the life of the guard.
class ScopedEnv {
public:
	// The old value is copied before setenv, because the pointer from getenv may not survive the
	// change.
	ScopedEnv(const char *p_name, const char *p_value) : name_(p_name) {
		if (const char *old = std::getenv(p_name)) {
			old_ = old;
			hadOld_ = true;
		}
		::setenv(p_name, p_value, 1);
	}
	// Puts back the old value, or removes the variable if it was not set before. Nested guards on
	// one name unwind correctly since they are destroyed in reverse order.
	~ScopedEnv() {
		if (hadOld_) {
			::setenv(name_.c_str(), old_.c_str(), 1);
		} else {
			::unsetenv(name_.c_str());
		}
	}

private:
	std::string name_;
	std::string old_;
	// Tells a variable that was unset from one that was set to nothing; old_ is empty in both
	// cases.
	bool hadOld_ = false;
};

// An asset root with Audio/Tone.wav and Audio/Chime.wav (real sounds) and Audio/Broken.wav
// (not a sound), made once for the whole suite. The device is SDL's dummy driver, whatever the
// environment says, so the tests need no sound card.
class AudioPlayerTest : public engine::testing::EngineTest {
protected:
	static void SetUpTestSuite() {
		// The process id keeps test processes running side by side from sharing, and deleting, one
		// folder.
		root_ = fs::temp_directory_path() / ("zest-audio-test-" + std::to_string(::getpid()));
		fs::create_directories(root_ / "Audio");
		writeSineWav(root_ / "Audio" / "Tone.wav", 440.0f);
		writeSineWav(root_ / "Audio" / "Chime.wav", 880.0f);
		std::ofstream(root_ / "Audio" / "Broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEthis is not a sound";
	}

	static void TearDownTestSuite() {
		// The error_code overload keeps a failed clean-up from throwing.
		std::error_code ignored;
		fs::remove_all(root_, ignored);
	}

	void SetUp() override {
		EngineTest::SetUp();
		FilePaths::getInstance().setAssetRoot(root_);
		FilePaths::getInstance().setSearchPaths({"Audio"});
		// Both calls are needed: shutdown resets music and volumes but leaves the record, and
		// resetRecord clears the record but leaves the music.
		player().shutdown();
		player().resetRecord();
	}

	void TearDown() override {
		player().shutdown();
		player().resetRecord();
		EngineTest::TearDown();
	}

	static AudioPlayer &player() { return AudioPlayer::getInstance(); }
	static Json state() { return Json::parse(player().stateJson()); }

	size_t audioLogs() const { return countLogs("audio: "); }
	// Joins the captured lines so that a failed count prints what was really logged.
	std::string allLogs() const {
		std::string text;
		for (const auto &line : logs) {
			text += line + "\n";
		}
		return text;
	}

	// Static because the suite's set-up and tear-down, which make and delete the folder, run
	// without a fixture object.
	static fs::path root_;

private:
	// As a member it is set before SetUp and restored after TearDown, so it covers any device
	// opened in between. A test can override it with a guard of its own.
	ScopedEnv dummyDriver_{"SDL_AUDIODRIVER", "dummy"};
};

fs::path AudioPlayerTest::root_;

TEST_F(AudioPlayerTest, freshStateHasEveryFieldWithItsDefault) {
	player().start(Output::Record);
	EXPECT_EQ(state(), Json::parse(R"({"music": null, "musicPlaying": false, "musicPaused": false,
			"musicLoop": false, "musicVolume": 1.0, "effectsVolume": 1.0, "preloaded": [],
			"effectsPlayed": [], "effectsPlayedDropped": 0, "calls": [], "callsDropped": 0})"));
}

// The same script of calls must leave the same state whatever the output, and only a missing
// device may say anything.
struct OutputCase {
	// Becomes the last part of the test's name, so it may hold only characters that GoogleTest
	// accepts there.
	const char *name;
	Output output;
	const char *driver;
	// Whether hasDevice should be true after start; false both for Record and for a driver that
	// does not exist.
	bool expectDevice;
};

class AudioOutputTest : public AudioPlayerTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(AudioOutputTest, stateFollowsAScriptOfCallsWhateverTheOutput) {
	const OutputCase &output = GetParam();
	// Must come before start, so that the driver named by the case is the one in the environment
	// when the device is opened.
	ScopedEnv driver("SDL_AUDIODRIVER", output.driver);
	player().start(output.output);
	EXPECT_EQ(player().hasDevice(), output.expectDevice);

	struct Step {
		const char *call; // as recorded
		std::function<void()> run;
		Json music;
		bool playing;
		bool paused;
	};
	AudioPlayer &p = player();
	// A null JSON value, which is how the state reports that there is no music.
	const Json none = nullptr;
	const std::vector<Step> script = {
		// Nothing loaded: pause, resume and stop change nothing.
		{"pauseBackgroundMusic", [&] { p.pauseBackgroundMusic(); }, none, false, false},
		{"resumeBackgroundMusic", [&] { p.resumeBackgroundMusic(); }, none, false, false},
		{"stopBackgroundMusic", [&] { p.stopBackgroundMusic(); }, none, false, false},
		{"preloadBackgroundMusic Tone.wav", [&] { p.preloadBackgroundMusic("Tone.wav"); }, none, false, false},
		{"playBackgroundMusic Tone.wav loop", [&] { p.playBackgroundMusic("Tone.wav", true); }, "Tone.wav", true, false},
		// Paused music still counts as playing.
		{"pauseBackgroundMusic", [&] { p.pauseBackgroundMusic(); }, "Tone.wav", true, true},
		{"pauseBackgroundMusic", [&] { p.pauseBackgroundMusic(); }, "Tone.wav", true, true},
		{"resumeBackgroundMusic", [&] { p.resumeBackgroundMusic(); }, "Tone.wav", true, false},
		{"resumeBackgroundMusic", [&] { p.resumeBackgroundMusic(); }, "Tone.wav", true, false},
		{"setEffectsVolume 0.25", [&] { p.setEffectsVolume(0.25f); }, "Tone.wav", true, false},
		{"playEffect Chime.wav", [&] { p.playEffect("Chime.wav"); }, "Tone.wav", true, false},
		{"pauseBackgroundMusic", [&] { p.pauseBackgroundMusic(); }, "Tone.wav", true, true},
		// Playing replaces the paused track and is not paused itself.
		{"playBackgroundMusic Chime.wav", [&] { p.playBackgroundMusic("Chime.wav", false); }, "Chime.wav", true, false},
		{"setBackgroundMusicVolume 0.5", [&] { p.setBackgroundMusicVolume(0.5f); }, "Chime.wav", true, false},
		{"playEffect Tone.wav pan=-1 gain=0.5", [&] { p.playEffect("Tone.wav", false, 1.0f, -1.0f, 0.5f); }, "Chime.wav", true, false},
		{"stopBackgroundMusic", [&] { p.stopBackgroundMusic(); }, none, false, false},
		{"resumeBackgroundMusic", [&] { p.resumeBackgroundMusic(); }, none, false, false},
		{"stopBackgroundMusic", [&] { p.stopBackgroundMusic(); }, none, false, false},
		{"playBackgroundMusic Tone.wav loop", [&] { p.playBackgroundMusic("Tone.wav", true); }, "Tone.wav", true, false},
	};
	// The expected record grows by one line a step, so the final comparison covers the text and
	// order of the whole script, including calls that changed nothing.
	std::vector<std::string> expectedCalls;
	for (const Step &step : script) {
		step.run();
		expectedCalls.push_back(step.call);
		const Json now = state();
		EXPECT_EQ(now["music"], step.music) << "after " << step.call;
		EXPECT_EQ(now["musicPlaying"], step.playing) << "after " << step.call;
		EXPECT_EQ(now["musicPaused"], step.paused) << "after " << step.call;
		EXPECT_EQ(p.isBackgroundMusicPlaying(), step.playing) << "after " << step.call;
	}
	const Json end = state();
	EXPECT_EQ(end["calls"], Json(expectedCalls));
	// Only the explicit preload is listed; Chime.wav was played as music and as an effect without
	// being added.
	EXPECT_EQ(end["preloaded"], Json::parse(R"(["Tone.wav"])"));
	EXPECT_EQ(end["effectsPlayed"], Json::parse(R"(["Chime.wav", "Tone.wav"])"));
	// 0.5 and 0.25 are exact in binary, so comparing them for equality is sound.
	EXPECT_EQ(end["musicVolume"], 0.5);
	EXPECT_EQ(end["effectsVolume"], 0.25);
	// The last play asked for looping, after Chime.wav had been played without it.
	EXPECT_EQ(end["musicLoop"], true);

	// Record opens no device by choice and so stays silent. Asking for a device and not getting
	// one logs exactly one line, however many calls follow.
	if (output.expectDevice || output.output == Output::Record) {
		EXPECT_EQ(audioLogs(), 0u) << allLogs();
	} else {
		EXPECT_EQ(audioLogs(), 1u) << allLogs();
		EXPECT_EQ(countLogs("no audio device"), 1u) << allLogs();
	}
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioOutputTest,
		::testing::Values(OutputCase{"Record", Output::Record, "dummy", false},
				OutputCase{"DummyDevice", Output::Device, "dummy", true},
				OutputCase{"NoDevice", Output::Device, "nosuchdriver", false}),
		[](const ::testing::TestParamInfo<OutputCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(AudioPlayerTest, withoutADeviceNothingIsLookedUpOrLoggedAgain) {
	ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
	player().start(Output::Device);
	ASSERT_FALSE(player().hasDevice());
	// These names and the NaN would be worth a log line if a device were open. Here the single
	// line comes from start, and the calls still reach the state.
	for (int i = 0; i < 3; ++i) {
		player().playBackgroundMusic("Missing.mp3", true);
		player().playEffect("Broken.wav", true, 2.0f, nan, inf);
		player().setEffectsVolume(0.5f);
	}
	// Counts all captured lines, not just the audio ones, so a complaint from the file lookup
	// would show too.
	EXPECT_EQ(logs.size(), 1u) << allLogs();
	EXPECT_EQ(state()["music"], "Missing.mp3");
	EXPECT_EQ(state()["effectsPlayed"].size(), 3u);
}

TEST_F(AudioPlayerTest, volumesClampToZeroToOne) {
	player().start(Output::Record);
	const struct {
		float given;
		float expected;
		const char *dumped; // the short decimal, not the float's binary expansion
	} cases[] = {{-0.5f, 0.0f, "0.0"}, {0.0f, 0.0f, "0.0"}, {0.3f, 0.3f, "0.3"}, {1.0f, 1.0f, "1.0"},
			{1.5f, 1.0f, "1.0"}, {inf, 1.0f, "1.0"}, {-inf, 0.0f, "0.0"}};
	// Infinities clamp like other out-of-range values. The text is compared as well because 0.3f
	// widened to double would print as 0.30000001192092896.
	for (const auto &c : cases) {
		player().setBackgroundMusicVolume(c.given);
		player().setEffectsVolume(c.given);
		EXPECT_EQ(player().getBackgroundMusicVolume(), c.expected) << c.given;
		EXPECT_EQ(player().getEffectsVolume(), c.expected) << c.given;
		const Json now = state();
		EXPECT_EQ(now["musicVolume"].dump(), c.dumped) << c.given;
		EXPECT_EQ(now["effectsVolume"].dump(), c.dumped) << c.given;
	}
	EXPECT_EQ(audioLogs(), 0u) << allLogs();

	// 0.75 is neither a limit nor the default, so finding it unchanged proves that NaN was ignored
	// rather than clamped or turned into a reset. Each setter logs its own refusal, hence two
	// lines.
	player().setBackgroundMusicVolume(0.75f);
	player().setEffectsVolume(0.75f);
	player().setBackgroundMusicVolume(nan);
	player().setEffectsVolume(nan);
	EXPECT_EQ(player().getBackgroundMusicVolume(), 0.75f);
	EXPECT_EQ(player().getEffectsVolume(), 0.75f);
	EXPECT_EQ(countLogs("NaN"), 2u) << allLogs();
}

TEST_F(AudioPlayerTest, effectCallsRecordOnlyWhatDiffersFromTheDefaults) {
	player().start(Output::Record);
	player().playEffect("A.wav");
	player().playEffect("A.wav", true);
	player().playEffect("A.wav", false, 1.5f, 0.25f, 0.8f);
	// Pitch and gain equal their defaults and are left out. The pan is recorded as given, -2,
	// although it lies outside -1 to 1.
	player().playEffect("A.wav", true, 1.0f, -2.0f, 1.0f);
	EXPECT_EQ(state()["calls"], Json::parse(R"(["playEffect A.wav", "playEffect A.wav loop",
			"playEffect A.wav pitch=1.5 pan=0.25 gain=0.8", "playEffect A.wav loop pan=-2"])"));
}

TEST_F(AudioPlayerTest, missingOrUndecodableFilesAreLoggedOncePerNameAndStillRecorded) {
	player().start(Output::Device);
	ASSERT_TRUE(player().hasDevice()) << allLogs();
	// Three rounds ask for each bad name again, and Missing.mp3 is tried as a preload, as music
	// and as an effect. One line per name must still be all, which makes four.
	for (int i = 0; i < 3; ++i) {
		player().preloadBackgroundMusic("Missing.mp3");
		player().playBackgroundMusic("Missing.mp3", true);
		player().playEffect("Missing.mp3");
		player().playBackgroundMusic("Broken.wav", false);
		player().playEffect("Broken.wav");
		player().playEffect("NoEffect.wav", true);
		player().playEffect("../Tone.wav");
	}
	EXPECT_EQ(countLogs("'Missing.mp3'"), 1u) << allLogs();
	EXPECT_EQ(countLogs("'Broken.wav'"), 1u) << allLogs();
	EXPECT_EQ(countLogs("could not be decoded"), 1u) << allLogs();
	EXPECT_EQ(countLogs("'NoEffect.wav'"), 1u) << allLogs();
	// A name with a folder is refused by the file lookup, which says so itself, once.
	EXPECT_EQ(countLogs("'../Tone.wav'"), 1u) << allLogs();
	EXPECT_EQ(logs.size(), 4u) << allLogs();

	const Json now = state();
	// The last music call wins even though its file cannot be decoded: the state follows what was
	// asked for, not what is heard.
	EXPECT_EQ(now["music"], "Broken.wav");
	EXPECT_EQ(now["musicPlaying"], true);
	// Preloading the same name three times lists it once.
	EXPECT_EQ(now["preloaded"], Json::parse(R"(["Missing.mp3"])"));
	// Four effect calls in each of three rounds, failed ones included.
	EXPECT_EQ(now["effectsPlayed"].size(), 12u);

	// A good file still plays after failures.
	player().playBackgroundMusic("Tone.wav", true);
	player().playEffect("Chime.wav", false, 1.0f, 0.5f, 0.5f);
	EXPECT_EQ(logs.size(), 4u) << allLogs();
}

TEST_F(AudioPlayerTest, manyEffectsAtOnceAndOddArgumentsDoNotUpsetTheDevice) {
	player().start(Output::Device);
	ASSERT_TRUE(player().hasDevice()) << allLogs();
	// Each value serves as pitch, pan and gain at once. i % 6 cycles through them, so play 1 is
	// Tone.wav with infinity for all three, and the looping plays get NaN or -5.
	const float odd[] = {nan, inf, -inf, -5.0f, 5.0f, 0.0f};
	for (int i = 0; i < 80; ++i) {
		const float value = odd[i % 6];
		player().playEffect(i % 2 ? "Tone.wav" : "Chime.wav", i % 3 == 0, value, value, value);
	}
	// Changes the volume after effects have been started, some of them looping.
	player().setEffectsVolume(0.1f);
	// Unlike the volume setters, playEffect accepts odd numbers without a log line.
	EXPECT_EQ(audioLogs(), 0u) << allLogs();
	EXPECT_EQ(state()["effectsPlayed"].size(), 80u);
}

TEST_F(AudioPlayerTest, theRecordKeepsTheLatestEntriesAndCountsTheRest) {
	player().start(Output::Record);
	player().playBackgroundMusic("Tone.wav", true);
	const size_t extra = 500;
	// With the music call this makes maxRecorded + 500 calls, so 500 are dropped: the music call
	// and E0 to E498. The oldest one kept is E499, and the newest is E(maxRecorded + 498).
	for (size_t i = 0; i < AudioPlayer::maxRecorded - 1 + extra; ++i) {
		player().playEffect("E" + std::to_string(i) + ".wav");
	}
	Json now = state();
	ASSERT_EQ(now["calls"].size(), AudioPlayer::maxRecorded);
	EXPECT_EQ(now["callsDropped"], extra);
	EXPECT_EQ(now["calls"].front(), "playEffect E" + std::to_string(extra - 1) + ".wav");
	EXPECT_EQ(now["calls"].back(), "playEffect E" + std::to_string(AudioPlayer::maxRecorded + extra - 2) + ".wav");
	EXPECT_EQ(now["effectsPlayed"].size(), AudioPlayer::maxRecorded);
	// The music call is not an effect, so this list overflows by one less, 499.
	EXPECT_EQ(now["effectsPlayedDropped"], extra - 1);

	player().resetRecord();
	now = state();
	EXPECT_TRUE(now["calls"].empty());
	EXPECT_EQ(now["callsDropped"], 0);
	EXPECT_TRUE(now["effectsPlayed"].empty());
	EXPECT_EQ(now["effectsPlayedDropped"], 0);
	// The logical state is not part of the record.
	EXPECT_EQ(now["music"], "Tone.wav");
	EXPECT_TRUE(player().isBackgroundMusicPlaying());
}

TEST_F(AudioPlayerTest, shutdownFreesEverythingAndTheDeviceCanBeOpenedAgain) {
	// The second round shows that a device can be opened again after shutdown and that nothing of
	// the first round remains in the logical state.
	for (int round = 0; round < 2; ++round) {
		player().start(Output::Device);
		ASSERT_TRUE(player().hasDevice()) << allLogs();
		player().preloadBackgroundMusic("Chime.wav");
		player().playBackgroundMusic("Tone.wav", true);
		// Shutting down while music is paused matters because paused music still counts as
		// playing; it must not count afterwards.
		player().pauseBackgroundMusic();
		player().setBackgroundMusicVolume(0.2f);
		player().playEffect("Chime.wav", true);
		player().shutdown();
		EXPECT_FALSE(player().hasDevice());
		EXPECT_FALSE(player().isBackgroundMusicPlaying());
		EXPECT_EQ(player().getBackgroundMusicVolume(), 1.0f);
		EXPECT_TRUE(state()["preloaded"].empty());
		// A second shutdown in a row has to be harmless.
		player().shutdown();
	}
	// Calls after shutdown are recorded only, and the record survived it.
	player().playBackgroundMusic("Tone.wav", false);
	EXPECT_TRUE(player().isBackgroundMusicPlaying());
	// Five recorded calls in each of two rounds plus the one just made; start and shutdown are not
	// recorded.
	EXPECT_EQ(state()["calls"].size(), 11u);
	EXPECT_EQ(audioLogs(), 0u) << allLogs();
}

TEST_F(AudioPlayerTest, theGamesOwnMusicAndEffectPlayWhenTheyHaveBeenBuilt) {
	// Stops the test here if the built files are absent, since the later checks would only report
	// the missing sounds.
	ASSERT_TRUE(zest::testing::builtAsset("Audio/LifeofRiley.mp3"));
	ASSERT_TRUE(zest::testing::builtAsset("Audio/ChaChing.mp3"));
	// Replaces the temporary root from SetUp, and has to do so before the first sound is looked
	// up.
	FilePaths::getInstance().setAssetRoot(zest::testing::builtAssets());
	FilePaths::getInstance().setSearchPaths({"Audio"});
	player().start(Output::Device);
	ASSERT_TRUE(player().hasDevice()) << allLogs();
	player().preloadBackgroundMusic("LifeofRiley.mp3");
	player().playBackgroundMusic("LifeofRiley.mp3", true);
	// The same file is used as music and as an effect, so it must load both ways without a
	// complaint.
	player().playEffect("LifeofRiley.mp3");
	player().playEffect("ChaChing.mp3");
	EXPECT_EQ(audioLogs(), 0u) << allLogs();
}

} // namespace
