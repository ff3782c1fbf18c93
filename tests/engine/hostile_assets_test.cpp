// Hostile asset files (a damaged install, a tampered asset folder): each picture, font, sound or
// node file that cannot be used costs one log line and a safe default, never a hang, a crash, a
// flood of memory or a raw line from a library on the console.
#include "engine_fixture.h"

#include "engine/audio_player.h"
#include "engine/label.h"
#include "engine/node_file.h"
#include "engine/texture_cache.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
using engine::testing::EngineTest;
namespace fs = std::filesystem;

namespace {

// Reads the whole file without newline translation. The extra parentheses around the first
// iterator keep the line from being parsed as a function declaration. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const fs::path &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path &p_path, const std::string &p_bytes) {
	// The stream is a temporary, so it is flushed and closed at the end of this statement. Callers
	// can therefore load the file on their next line.
	std::ofstream(p_path, std::ios::binary | std::ios::trunc) << p_bytes;
}

// The checksum that closes a PNG chunk, worked out bit by bit without a table.
std::uint32_t crc32(std::string_view p_bytes) {
	std::uint32_t crc = 0xFFFFFFFFu;
	for (unsigned char byte : p_bytes) {
		crc ^= byte;
		for (int bit = 0; bit < 8; ++bit) {
			// The subtraction turns the low bit into a mask: 1 gives all ones and 0 gives zero, so
			// the polynomial is mixed in only when a set bit is shifted out.
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
		}
	}
	return ~crc;
}

// PNG stores its numbers with the most significant byte first, so 100 becomes 00 00 00 64 in hex.
// Building it by shifts gives the same bytes on any machine.
std::string bigEndian(std::uint32_t p_value) {
	return {char(p_value >> 24), char(p_value >> 16), char(p_value >> 8), char(p_value)};
}

// Length, type, data, checksum. The length counts the data alone while the checksum covers type
// and data, so an empty IEND still takes twelve bytes: a zero length, its name and its checksum.
std::string chunk(const std::string &p_type, const std::string &p_data) {
	return bigEndian(std::uint32_t(p_data.size())) + p_type + p_data + bigEndian(crc32(p_type + p_data));
}

// A well-formed PNG header claiming p_width × p_height RGBA pixels, with a little image data: the
// decoder would allocate the whole picture before it found the data short.
std::string pngClaiming(std::uint32_t p_width, std::uint32_t p_height) {
	// The explicit length keeps the zero bytes. From the bare literal the string would stop after
	// two bytes, and the header would not reach the 13 bytes PNG requires (4 + 4 + 5).
	const std::string header = bigEndian(p_width) + bigEndian(p_height) + std::string("\x08\x06\x00\x00\x00", 5);
	// An empty zlib stream.
	const std::string data("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
	return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
}

// An asset root of its own per test: pictures (copies of the fixtures and hostile files),
// fonts (DejaVu and hostile ones), figures and Audio.
class HostileAssetTest : public EngineTest {
protected:
	// The base runs first because it points the shared FilePaths at the common asset root, which
	// is then replaced here. The folder is cleared before it is filled, since copy_file throws
	// when its target already exists, as it would after a run that was cut short.
	void SetUp() override {
		EngineTest::SetUp();
		const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
		root_ = fs::path(ZEST_TEST_ASSET_ROOT).parent_path() / "hostile-assets" / info->name();
		fs::remove_all(root_);
		for (const char *folder : {"pictures", "fonts", "figures", "Audio"}) {
			fs::create_directories(root_ / folder);
		}
		for (const auto &entry : fs::directory_iterator(ZEST_TEST_FIXTURES "/pictures")) {
			fs::copy_file(entry.path(), root_ / "pictures" / entry.path().filename());
		}
		fs::copy_file(ZEST_TEST_FONT, root_ / "fonts" / "DejaVuSans.ttf");
		FilePaths::getInstance().setAssetRoot(root_);
		FilePaths::getInstance().setSearchPaths({"pictures", "fonts", "figures", "Audio"});
		TextureCache::getInstance().removeAll();
	}

	// The cache and the audio player are singletons that outlive the test, so the budget goes back
	// to its default and the player is shut down before the files go. The base restores the log
	// sink after that. The last removal takes an error code so that a failed cleanup does not
	// throw.
	void TearDown() override {
		TextureCache::getInstance().removeAll();
		TextureCache::getInstance().setDecodedBudget(TextureCache::defaultDecodedBudget);
		AudioPlayer::getInstance().shutdown();
		EngineTest::TearDown();
		std::error_code ignored;
		fs::remove_all(root_, ignored);
	}

	fs::path asset(const char *p_folder, const std::string &p_name) const { return root_ / p_folder / p_name; }

	// Runs p_load with standard error caught; fails the test if anything reached it.
	void expectSilentConsole(const std::function<void()> &p_load) {
		::testing::internal::CaptureStderr();
		// The engine's own warnings go to the sink that fills logs, so whatever is caught here was
		// written around it.
		p_load();
		EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a library wrote to the console itself";
	}

	fs::path root_;
};

// Each case writes its file, loads it by name and expects the same outcome: a placeholder, one log
// line with the file's name and the reason, and no second attempt.
TEST_F(HostileAssetTest, ABadPictureIsOnePlaceholderAndOneLogLineAndNothingIsDecodedFromItsClaims) {
	const std::string good = readFile(asset("pictures", "Box100x50.png"));
	// The first image data chunk, intact, but with a checksum that does not match it.
	std::string crcError = good;
	const size_t data = crcError.find("IDAT");
	// The four bytes before the chunk's type hold its length. They pass through uint8_t because
	// char may be signed, and a byte such as 0x90 would otherwise spread its sign over the upper
	// bits.
	const size_t length = (size_t(std::uint8_t(good[data - 4])) << 24) | (size_t(std::uint8_t(good[data - 3])) << 16)
			| (size_t(std::uint8_t(good[data - 2])) << 8) | size_t(std::uint8_t(good[data - 1]));
	// Skips the four letters of the type and the data to reach the first checksum byte. With the
	// type at 37 and a length of 100 that is byte 141. XOR with a nonzero value is sure to change
	// it.
	crcError[data + 4 + length] ^= 0x55;
	struct Case {
		const char *name;
		std::function<void(const fs::path &)> make;
		const char *reason;
	};
	// At four bytes a pixel the Huge, Wide and Large headers claim 40 GB, 4 GB and about 1 GB,
	// each from a file of 65 bytes. Their expected reason is the claimed size itself, which shows
	// that the header was read.
	const Case cases[] = {
		{"Truncated.png", [&](const fs::path &p) { writeFile(p, good.substr(0, good.size() / 2)); }, "could not be decoded"},
		{"Empty.png", [](const fs::path &p) { writeFile(p, ""); }, "empty"},
		{"Huge.png", [](const fs::path &p) { writeFile(p, pngClaiming(100000, 100000)); }, "100000 × 100000"},
		{"Wide.png", [](const fs::path &p) { writeFile(p, pngClaiming(100000, 10000)); }, "100000 × 10000"},
		{"Large.png", [](const fs::path &p) { writeFile(p, pngClaiming(16000, 16000)); }, "16000 × 16000"},
		{"Zero.png", [](const fs::path &p) { writeFile(p, pngClaiming(0, 10)); }, "0 × 10"},
		{"Drawing.png",
				[](const fs::path &p) {
					writeFile(p, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
								 "height=\"8\"/></svg>");
				},
				"not a PNG file"},
		{"Photo.png", [](const fs::path &p) { writeFile(p, std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)); }, "not a PNG"},
		{"Checksum.png", [&](const fs::path &p) { writeFile(p, crcError); }, "CRC"},
		{"NoHeader.png", [](const fs::path &p) { writeFile(p, std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IEND", "")); },
				"without its header"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.make(asset("pictures", c.name));
		logs.clear();
		const auto started = std::chrono::steady_clock::now();
		RefPtr<Texture> texture;
		expectSilentConsole([&] { texture = TextureCache::getInstance().addImage(c.name); });
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
		ASSERT_TRUE(texture);
		EXPECT_TRUE(texture->isPlaceholder());
		ASSERT_EQ(logs.size(), 1u);
		EXPECT_NE(logs[0].find(c.name), std::string::npos) << logs[0];
		EXPECT_NE(logs[0].find(c.reason), std::string::npos) << logs[0];
		EXPECT_LT(seconds, 1.0) << "refused from its header, not after decoding";
		// The same texture object comes back and the log does not grow, so the placeholder is
		// cached under the name like a real picture.
		EXPECT_EQ(TextureCache::getInstance().addImage(c.name), texture) << "asked again, it is not tried again";
		EXPECT_EQ(logs.size(), 1u);
	}
	// A sound picture still loads after all the failures. The one line left in logs belongs to the
	// last case.
	EXPECT_FALSE(TextureCache::getInstance().addImage("Box100x50.png")->isPlaceholder());
	EXPECT_EQ(logs.size(), 1u);
}

// A square takes 64 × 64 × 4 = 16384 bytes, so the budget leaves room for 49152 more than was in
// use before. The cache goes by name, so four copies of one picture count as four pictures.
TEST_F(HostileAssetTest, DecodedPicturesShareOneBudgetThatTheirReleaseGivesBack) {
	const std::uint64_t oneSquare = 64 * 64 * 4;
	const std::uint64_t before = TextureCache::decodedBytes();
	TextureCache::getInstance().setDecodedBudget(before + 3 * oneSquare);
	for (const char *name : {"A.png", "B.png", "C.png", "D.png"}) {
		fs::copy_file(asset("pictures", "Square64.png"), asset("pictures", name));
	}
	std::vector<RefPtr<Texture>> held;
	for (const char *name : {"A.png", "B.png", "C.png"}) {
		held.push_back(TextureCache::getInstance().addImage(name));
		EXPECT_FALSE(held.back()->isPlaceholder()) << name;
	}
	EXPECT_EQ(TextureCache::decodedBytes(), before + 3 * oneSquare);
	EXPECT_TRUE(TextureCache::getInstance().addImage("D.png")->isPlaceholder());
	ASSERT_EQ(logs.size(), 1u);
	EXPECT_NE(logs[0].find("budget"), std::string::npos) << logs[0];

	// Dropped from the cache but still shown by a node, a picture still counts.
	TextureCache::getInstance().removeAll();
	EXPECT_EQ(TextureCache::decodedBytes(), before + 3 * oneSquare);
	// The cache has let go already, so this drops the last reference to C.png and frees one
	// square. D.png then fits, and it is tried afresh because removeAll also dropped its
	// placeholder.
	held.pop_back();
	EXPECT_FALSE(TextureCache::getInstance().addImage("D.png")->isPlaceholder());
	// D.png is held by the cache and the other two by this list, so both must be emptied before
	// the count returns to where it began.
	held.clear();
	TextureCache::getInstance().removeAll();
	EXPECT_EQ(TextureCache::decodedBytes(), before);
}

TEST_F(HostileAssetTest, PreloadingOnThreadsKeepsEveryCheckAndTheBudgetOfLoadingOneByOne) {
	const std::string good = readFile(asset("pictures", "Box100x50.png"));
	writeFile(asset("pictures", "Truncated.png"), good.substr(0, good.size() / 2));
	writeFile(asset("pictures", "Huge.png"), pngClaiming(100000, 100000));
	writeFile(asset("pictures", "Drawing.png"), "<svg/>");
	std::vector<std::string> squares;
	for (int i = 0; i < 12; ++i) {
		squares.push_back("Square" + std::to_string(i) + ".png");
		fs::copy_file(asset("pictures", "Square64.png"), asset("pictures", squares.back()));
	}
	const std::uint64_t oneSquare = 64 * 64 * 4;
	const std::uint64_t before = TextureCache::decodedBytes();
	// Room for the box, ten squares and what the truncated box claims: a picture holds its room
	// from its check on, so the last two squares are past the budget although the truncated one
	// fails to decode.
	TextureCache::getInstance().setDecodedBudget(before + 10 * oneSquare + 2 * 100 * 50 * 4);
	// The box is listed twice and Nobody.png has no file, which leaves five different names before
	// the squares.
	std::vector<const char *> names = {"Box100x50.png", "Truncated.png", "Nobody.png", "Huge.png", "Drawing.png", "Box100x50.png"};
	for (const std::string &square : squares) {
		// The pointers refer to strings inside squares, so that vector must not grow or change
		// from here until the last use of names.
		names.push_back(square.c_str());
	}
	expectSilentConsole([&] { TextureCache::getInstance().addImages(names); });

	TextureCache &cache = TextureCache::getInstance();
	EXPECT_EQ(cache.size(), 5u + squares.size()) << "each name once";
	for (const char *name : names) {
		EXPECT_TRUE(cache.contains(name)) << name;
	}
	const Texture *box = cache.getTextureForKey("Box100x50.png");
	EXPECT_FALSE(box->isPlaceholder());
	EXPECT_EQ(box->getWidth(), 100);
	EXPECT_EQ(box->getHeight(), 50);
	for (const char *bad : {"Truncated.png", "Nobody.png", "Huge.png", "Drawing.png"}) {
		EXPECT_TRUE(cache.getTextureForKey(bad)->isPlaceholder()) << bad;
		EXPECT_EQ(countLogs(bad), 1u) << bad;
	}
	for (size_t i = 0; i < squares.size(); ++i) {
		// Room is given out in the order of names, whichever thread finishes first, so it is
		// always the last two squares that are refused.
		EXPECT_EQ(cache.getTextureForKey(squares[i])->isPlaceholder(), i >= 10) << squares[i];
	}
	EXPECT_EQ(countLogs("budget"), 2u);
	// One line for each of the four bad files and one for each of the two squares past the budget.
	EXPECT_EQ(logs.size(), 6u);
	// The truncated picture has given its 20000 bytes back by now: ten squares and the box make
	// 183840 of the 203840 allowed.
	EXPECT_EQ(TextureCache::decodedBytes(), before + 10 * oneSquare + 100 * 50 * 4);
	logs.clear();
	// The 20000 bytes now free would hold another square of 16384, yet the refused squares stay
	// placeholders because their names are cached.
	cache.addImages(names);
	EXPECT_EQ(cache.size(), 5u + squares.size());
	EXPECT_TRUE(logs.empty()) << "cached names are not tried again";
}

TEST_F(HostileAssetTest, ASpecialFileInPlaceOfAnAssetIsNeverWaitedOn) {
	ASSERT_EQ(::mkfifo(asset("pictures", "Pipe.png").c_str(), 0644), 0);
	ASSERT_EQ(::mkfifo(asset("fonts", "Pipe.ttf").c_str(), 0644), 0);
	ASSERT_EQ(::mkfifo(asset("figures", "Pipe.csb").c_str(), 0644), 0);
	fs::create_directories(asset("pictures", "Folder.png"));
	// A reader that opened any of these pipes would wait for a writer for ever; the alarm turns
	// that into a failure instead of a hung test.
	::alarm(20);
	EXPECT_TRUE(TextureCache::getInstance().addImage("Pipe.png")->isPlaceholder());
	EXPECT_TRUE(TextureCache::getInstance().addImage("Folder.png")->isPlaceholder());
	// The label and the figure below are still created, one without a text texture and the other
	// without children, so callers get an object to work with even when the file is refused.
	RefPtr<Label> label = Label::create("Play", "Pipe.ttf", 20);
	EXPECT_EQ(label->getTextTexture(), nullptr);
	NodeFile::Loaded figure = NodeFile::load("Pipe.csb");
	EXPECT_TRUE(figure.figure->getChildren().empty());
	::alarm(0);
	EXPECT_EQ(logs.size(), 4u);
	for (const char *name : {"Pipe.png", "Folder.png", "Pipe.ttf", "Pipe.csb"}) {
		EXPECT_EQ(countLogs(name), 1u) << name;
	}
}

TEST_F(HostileAssetTest, AFontThatIsNoFontIsOneLogLineAndTheOtherTextsStillShow) {
	writeFile(asset("fonts", "Broken.ttf"), "this is not a font");
	writeFile(asset("fonts", "Empty.ttf"), "");
	for (const char *font : {"Broken.ttf", "Empty.ttf", "Missing.ttf"}) {
		SCOPED_TRACE(font);
		logs.clear();
		expectSilentConsole([&] {
			// Three sizes of one font share a single log line, so the failure is remembered for
			// the file and not for each size.
			for (int size : {12, 20, 32}) {
				EXPECT_EQ(Label::create("Play", font, float(size))->getTextTexture(), nullptr);
			}
		});
		EXPECT_EQ(logs.size(), 1u);
		EXPECT_EQ(countLogs(font), 1u);
	}
	EXPECT_NE(Label::create("Play", "DejaVuSans.ttf", 20)->getTextTexture(), nullptr);
}

TEST_F(HostileAssetTest, ADamagedMp3IsOneLogLineWithTheDecodersComplaintsAndTheGameStaysSilent) {
	ASSERT_TRUE(zest::testing::builtAsset("Audio/ChaChing.mp3"));
	const fs::path effect = zest::testing::builtAssets() / "Audio" / "ChaChing.mp3";
	std::string damaged = readFile(effect);
	// The fixed seed gives the same damage on every run with a given standard library, so a
	// failure can be repeated.
	std::mt19937 bytes(3);
	for (int i = 0; i < 300; ++i) {
		// The first 200 bytes are left alone, so the file still starts like the real one and the
		// damage lies further in. Positions can repeat, so at most 300 bytes change.
		damaged[std::uniform_int_distribution<size_t>(200, damaged.size() - 1)(bytes)] = char(bytes());
	}
	writeFile(asset("Audio", "Damaged.mp3"), damaged);
	std::string noise;
	for (int i = 0; i < 20000; ++i) {
		noise += char(bytes());
	}
	writeFile(asset("Audio", "Noise.mp3"), noise);
	fs::copy_file(effect, asset("Audio", "Good.mp3"));
	// SDL reads this when its audio starts, so it must be set before start. The dummy driver gives
	// a device on machines without sound hardware.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	AudioPlayer &player = AudioPlayer::getInstance();
	player.start(AudioPlayer::Output::Device);
	ASSERT_TRUE(player.hasDevice());
	expectSilentConsole([&] {
		// Each file is preloaded, played as music and played as an effect, and the three requests
		// together may log only once.
		for (const char *name : {"Damaged.mp3", "Noise.mp3"}) {
			player.preloadBackgroundMusic(name);
			player.playBackgroundMusic(name, true);
			player.playEffect(name);
		}
		player.playEffect("Good.mp3");
		player.playBackgroundMusic("Good.mp3", true);
	});
	EXPECT_EQ(logs.size(), 2u) << "one line for each damaged file";
	EXPECT_EQ(countLogs("'Damaged.mp3' is damaged"), 1u);
	EXPECT_EQ(countLogs("'Noise.mp3'"), 1u);
	EXPECT_EQ(countLogs("Good.mp3"), 0u);
}

} // namespace
