// The asset build's output, checked as the game will use it: every file the game opens by name
// is in every size class, the fonts have the characters the texts use, the button titles fit
// their pictures, the sounds decode, and the customer node files hold a figure of the right size.

#include "game/customer.h"
#include "game/figure_height.h"
#include "game/money_format.h"
#include "game/rules.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path assetRoot() {
	const char *root = std::getenv("ZEST_ASSETS");
	return root ? fs::path(root) : fs::path("assets");
}

struct SizeClass {
	const char *name;
	double frameHeight;
	double figureHeight; // the customer scale's divisor in this class
};
const SizeClass kClasses[] = {{"Large", 1080, zest::kLargeFigureHeight}, {"Medium", 720, zest::kFigureHeight},
		{"Small", 320, zest::kFigureHeight}};

// The game's pictures: the splash's preload list and the splash itself.
const char *const kPictures[] = {"BigFlyer.png", "Button.png", "Button2.png", "ButtonClicked.png", "ButtonClicked2.png",
		"Cup.png", "Exit.png", "Home.png", "IceButton.png", "IceFloor.png", "IceMountainHappy.png",
		"IceMountainSad.png", "IcePile.png", "Internet.png", "Lemon.png", "LemonadeBar.png", "LemonadeBarOutline.png",
		"LemonButton.png", "LemonFloor.png", "Manager.png", "ManagerButton.png", "ManagerFloor.png", "Minus.png",
		"Penguin.png", "Plus.png", "PopUp2.png", "ReputationBar.png", "ReputationBarOutline.png", "SettingsGear.png",
		"soundOff.png", "soundOn.png", "Stand.png", "StandButton.png", "StandFloor.png", "Sugar.png", "SugarSource.png",
		"TimeBar.png", "TimeBarOutline.png", "Tree1.png", "TutorialBackground.png", "TV.png", "WishingFountain.png",
		"Splash.png"};

struct Picture {
	int w = 0, h = 0;
	bool loaded = false;
};

Picture probe(const fs::path &file) {
	Picture p;
	if (SDL_Surface *s = IMG_Load(file.c_str())) {
		p = {s->w, s->h, true};
		SDL_FreeSurface(s);
	}
	return p;
}

class AssetFiles : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
		ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
		ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
	}
	static void TearDownTestSuite() {
		TTF_Quit();
		IMG_Quit();
		SDL_Quit();
	}
};

TEST_F(AssetFiles, EveryPictureAndNodeFileTheGameOpensLoadsInEverySizeClass) {
	for (const auto &c : kClasses) {
		for (const char *name : kPictures) {
			const Picture p = probe(assetRoot() / c.name / name);
			EXPECT_TRUE(p.loaded) << c.name << "/" << name << ": " << IMG_GetError();
		}
		for (const char *name : {"NodeLeft.csb", "NodeRight.csb"})
			EXPECT_TRUE(fs::is_regular_file(assetRoot() / c.name / name)) << c.name << "/" << name;
	}
	for (const char *name : {"fonts/HoboStd.ttf", "fonts/HoboStd.otf", "Audio/LifeofRiley.mp3", "Audio/ChaChing.mp3"})
		EXPECT_TRUE(fs::is_regular_file(assetRoot() / name)) << name;
}

TEST_F(AssetFiles, BothFontFilesHaveEveryCharacterTheTextsUse) {
	// Printable ASCII covers every text of the game; the temperature adds U+00B0 ("75°F").
	std::vector<Uint32> needed{0xB0};
	for (Uint32 c = 0x20; c < 0x7F; ++c)
		needed.push_back(c);
	for (const char *name : {"HoboStd.ttf", "HoboStd.otf"}) {
		TTF_Font *font = TTF_OpenFont((assetRoot() / "fonts" / name).c_str(), 24);
		ASSERT_NE(font, nullptr) << name << ": " << TTF_GetError();
		for (Uint32 c : needed)
			EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << name << " lacks U+" << std::hex << c;
		TTF_CloseFont(font);
	}
}

// A button title is laid out in the button's own units (its picture's pixels), so it fits when its
// text, at the font size the game gives, lies inside the picture with a margin. The widest frames
// of a class put the most text on a button: checked at 20:9.
struct TitleCase {
	const char *picture;
	std::string title;
	const char *font;
	// Font size in button units, from the visible width and the picture's pixel size.
	std::function<double(double W, double pw, double ph)> size;
};

double ownHeight(double fitWidth, double pw, double ph) {
	return fitWidth * ph / pw;
}

const std::vector<TitleCase> &titleCases() {
	static const std::vector<TitleCase> cases = [] {
		std::vector<TitleCase> all{
			// Large buttons: menu, end of season, high scores, credits, continue-or-new pop-up.
			{"Button.png", "Play", "HoboStd.otf",
					[](double W, double pw, double ph) { return ownHeight(0.25 * W, pw, ph); }},
			{"Button.png", "Tutorial", "HoboStd.otf",
					[](double W, double pw, double ph) { return ownHeight(0.25 * W, pw, ph); }},
			{"Button.png", "Home", "HoboStd.otf",
					[](double W, double pw, double ph) { return ownHeight(0.25 * W, pw, ph); }},
			{"Button.png", "Back", "HoboStd.otf",
					[](double W, double pw, double ph) { return ownHeight(0.25 * W, pw, ph); }},
			{"Button.png", "High Scores", "HoboStd.ttf", [](double W, double, double) { return W / 18; }},
			{"Button.png", "Credits", "HoboStd.ttf",
					[](double W, double pw, double ph) { return 0.75 * ownHeight(0.3 * W, pw, ph); }},
			{"Button.png", "New Game", "HoboStd.otf", [](double W, double, double) { return W * 0.0625; }},
			{"Button.png", "Old Game", "HoboStd.otf", [](double W, double, double) { return W * 0.0625; }},
			// The pop-ups' buttons.
			{"Button2.png", "YES", "HoboStd.otf", [](double W, double, double) { return W / 14; }},
			{"Button2.png", "NO", "HoboStd.otf", [](double W, double, double) { return W / 14; }},
			{"Button2.png", "Continue", "HoboStd.ttf", [](double W, double, double) { return W / 14; }},
		};
		// Every price at the largest title a price button gets: the tutorial's ice in the .ttf face,
		// the panels' and the trees' in the .otf.
		for (const zest::Purchase &purchase : zest::kPurchases) {
			all.push_back({"Button2.png", zest::formatMoney(purchase.cost), "HoboStd.ttf",
					[](double W, double, double) { return W / 12; }});
			all.push_back({"Button2.png", zest::formatMoney(purchase.cost), "HoboStd.otf",
					[](double W, double, double) { return W / 14; }});
		}
		return all;
	}();
	return cases;
}

TEST_F(AssetFiles, EveryButtonTitleFitsInsideItsPictureWithAMargin) {
	for (const auto &c : kClasses) {
		const double W = c.frameHeight * 20.0 / 9.0;
		for (const auto &t : titleCases()) {
			const Picture p = probe(assetRoot() / c.name / t.picture);
			ASSERT_TRUE(p.loaded) << c.name << "/" << t.picture;
			const int size = int(std::lround(t.size(W, p.w, p.h)));
			TTF_Font *font = TTF_OpenFont((assetRoot() / "fonts" / t.font).c_str(), size);
			ASSERT_NE(font, nullptr) << TTF_GetError();
			int advance = 0, lineHeight = 0;
			TTF_SizeUTF8(font, t.title.c_str(), &advance, &lineHeight);
			// The label's box is centred on the button; the ink sits where the font puts it in
			// that box, so measure it from the glyphs.
			int inkTop = 0, inkBottom = 0;
			bool first = true;
			for (const char *ch = t.title.c_str(); *ch; ++ch) {
				int minx, maxx, miny, maxy, adv;
				if (*ch == ' ' || TTF_GlyphMetrics32(font, Uint32(Uint8(*ch)), &minx, &maxx, &miny, &maxy, &adv) != 0)
					continue;
				inkTop = first ? maxy : std::max(inkTop, maxy);
				inkBottom = first ? miny : std::min(inkBottom, miny);
				first = false;
			}
			const double boxCentre = (TTF_FontAscent(font) + TTF_FontDescent(font)) / 2.0; // above the baseline
			const double above = inkTop - boxCentre, below = boxCentre - inkBottom;
			EXPECT_LE(advance, 0.88 * p.w) << c.name << " " << t.picture << " \"" << t.title << "\" at " << size
										   << " is " << advance << " wide on a " << p.w << " picture";
			EXPECT_LE(std::max(above, below), 0.40 * p.h)
					<< c.name << " " << t.picture << " \"" << t.title << "\" at " << size << " reaches " << above
					<< " up and " << below << " down from the centre of a " << p.h << " picture";
			TTF_CloseFont(font);
		}
	}
}

class AssetAudio : public AssetFiles {
protected:
	void SetUp() override {
		// No sound card is needed to decode: keep a driver the caller chose, else the silent one.
		SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
		ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
		ASSERT_EQ(Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0), 0) << Mix_GetError();
	}
	void TearDown() override {
		Mix_CloseAudio();
		Mix_Quit();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}
};

TEST_F(AssetAudio, MusicAndEffectDecodeWithTheMixer) {
	Mix_Music *music = Mix_LoadMUS((assetRoot() / "Audio/LifeofRiley.mp3").c_str());
	ASSERT_NE(music, nullptr) << Mix_GetError();
	EXPECT_GE(Mix_MusicDuration(music), 60.0);
	EXPECT_LE(Mix_MusicDuration(music), 90.0);
	Mix_FreeMusic(music);

	Mix_Music *effectAsMusic = Mix_LoadMUS((assetRoot() / "Audio/ChaChing.mp3").c_str());
	ASSERT_NE(effectAsMusic, nullptr) << Mix_GetError();
	Mix_FreeMusic(effectAsMusic);
	Mix_Chunk *effect = Mix_LoadWAV((assetRoot() / "Audio/ChaChing.mp3").c_str());
	ASSERT_NE(effect, nullptr) << Mix_GetError();
	const double seconds = effect->alen / 4.0 / 44100.0;
	EXPECT_GT(seconds, 0.3);
	EXPECT_LT(seconds, 3.0);
	Mix_FreeChunk(effect);
}

TEST_F(AssetAudio, MusicDecodesToExactlyItsSynthesisedLengthSoTheLoopHasNoGap) {
	// The encoder pads both ends; the decoder must drop that again, or the loop would stutter.
	SDL_AudioSpec waveFormat;
	Uint8 *pcm = nullptr;
	Uint32 bytes = 0;
	ASSERT_NE(SDL_LoadWAV(ZEST_ASSET_WORK "/LifeofRiley.wav", &waveFormat, &pcm, &bytes), nullptr) << SDL_GetError();
	SDL_FreeWAV(pcm);
	const double synthesised = bytes / 4.0 / waveFormat.freq;

	Mix_Chunk *decoded = Mix_LoadWAV((assetRoot() / "Audio/LifeofRiley.mp3").c_str());
	ASSERT_NE(decoded, nullptr) << Mix_GetError();
	EXPECT_NEAR(decoded->alen / 4.0 / 44100.0, synthesised, 0.005);
	// And the first bar starts at once, not after silence.
	const auto *s = reinterpret_cast<const Sint16 *>(decoded->abuf);
	double energy = 0;
	for (int i = 0; i < 2 * 441; ++i)
		energy += double(s[i]) * s[i];
	EXPECT_GT(std::sqrt(energy / (2 * 441)), 100.0);
	Mix_FreeChunk(decoded);
}

// Poses of a node file's parts at one frame: the keyframe values, linearly interpolated, over the
// base values of "parts". The shipped figures have no parent parts, so positions are figure space.
struct PartPose {
	std::string image;
	double x, y, ax, ay, rotation, sx, sy, opacity;
	int z;
};

std::vector<PartPose> poseAt(const json &node, int frame) {
	std::vector<PartPose> poses;
	for (const auto &p : node["parts"]) {
		PartPose q{p.value("image", ""), p["position"][0], p["position"][1], p["anchor"][0], p["anchor"][1],
				p.value("rotation", 0.0), p["scale"][0], p["scale"][1], p.value("opacity", 255.0), p.value("z", 0)};
		for (const auto &track : node["timeline"]["tracks"]) {
			if (track["part"] != p["name"])
				continue;
			const auto &keys = track["keyframes"];
			std::size_t after = 0;
			while (after < keys.size() && keys[after]["frame"].get<int>() <= frame)
				++after;
			const json &a = keys[after == 0 ? 0 : after - 1];
			const json &b = keys[after == keys.size() ? keys.size() - 1 : after];
			const int fa = a["frame"], fb = b["frame"];
			const double t = fb > fa ? std::clamp(double(frame - fa) / (fb - fa), 0.0, 1.0) : 0.0;
			auto mix = [&](const char *key, int index, double base) {
				const double va =
						a.contains(key) ? (index < 0 ? a[key].get<double>() : a[key][index].get<double>()) : base;
				const double vb =
						b.contains(key) ? (index < 0 ? b[key].get<double>() : b[key][index].get<double>()) : base;
				return va + (vb - va) * t;
			};
			q.x = mix("position", 0, q.x);
			q.y = mix("position", 1, q.y);
			q.rotation = mix("rotation", -1, q.rotation);
			q.sx = mix("scale", 0, q.sx);
			q.sy = mix("scale", 1, q.sy);
			q.opacity = mix("opacity", -1, q.opacity);
		}
		poses.push_back(q);
	}
	return poses;
}

json readNode(const fs::path &file) {
	std::ifstream in(file);
	return json::parse(in, nullptr, false);
}

const json *animation(const json &node, const char *name) {
	for (const auto &a : node["timeline"]["animations"])
		if (a["name"] == name)
			return &a;
	return nullptr;
}

TEST_F(AssetFiles, NodeFilesHoldAStandingFigureOfTheClassHeightWithWalkAndCup) {
	for (const auto &c : kClasses) {
		for (const char *file : {"NodeLeft.csb", "NodeRight.csb", "NodeLeft2.csb", "NodeRight2.csb"}) {
			SCOPED_TRACE(std::string(c.name) + "/" + file);
			const json node = readNode(assetRoot() / c.name / file);
			ASSERT_FALSE(node.is_discarded());
			EXPECT_EQ(node["format"], "zestorama-node");
			EXPECT_EQ(node["version"], 1);

			int lastKeyframe = 0;
			for (const auto &track : node["timeline"]["tracks"])
				for (const auto &k : track["keyframes"])
					lastKeyframe = std::max(lastKeyframe, k["frame"].get<int>());
			const json *walk = animation(node, "Walk");
			const json *cup = animation(node, "Cup");
			ASSERT_TRUE(walk && cup);
			for (const json *a : {walk, cup}) {
				EXPECT_LE((*a)["start"].get<int>(), (*a)["end"].get<int>());
				EXPECT_LE((*a)["end"].get<int>(), lastKeyframe);
			}

			std::map<std::string, Picture> pictures;
			for (const auto &p : node["parts"]) {
				EXPECT_FALSE(p.contains("parent"));
				const std::string image = p["image"];
				pictures[image] = probe(assetRoot() / c.name / image);
				EXPECT_TRUE(pictures[image].loaded) << image;
			}

			// Standing pose: feet on the ground, exactly the class's figure height, no cup.
			double bottom = 1e9, top = -1e9;
			for (const auto &q : poseAt(node, 0)) {
				if (q.opacity == 0)
					continue;
				EXPECT_DOUBLE_EQ(q.rotation, 0.0) << q.image;
				const Picture &pic = pictures[q.image];
				bottom = std::min(bottom, q.y - q.ay * pic.h * q.sy);
				top = std::max(top, q.y + (1 - q.ay) * pic.h * q.sy);
			}
			EXPECT_NEAR(bottom, 0.0, c.figureHeight * 0.002);
			EXPECT_NEAR(top - bottom, c.figureHeight, c.figureHeight * 0.002);

			// The cup shows exactly during "Cup", carried in front: to the side the figure walks.
			const bool walksLeft = std::string(file).find("Left") != std::string::npos;
			for (int f = 0; f <= lastKeyframe; ++f) {
				const bool carrying = f >= (*cup)["start"].get<int>() && f <= (*cup)["end"].get<int>();
				for (const auto &q : poseAt(node, f)) {
					if (q.image.find("Cup") == std::string::npos)
						continue;
					EXPECT_EQ(q.opacity > 0, carrying) << "frame " << f;
					if (carrying) {
						EXPECT_EQ(q.x < 0, walksLeft) << "frame " << f;
					}
				}
			}
		}
	}
}

TEST_F(AssetFiles, CustomerPartsAreDrawnAtAboutTheirOwnPixelSize) {
	// The game's customer scale: free height (time bar bottom to floor top) * 0.99 / D * 0.7, on a
	// 16:9 frame of the class's height.
	for (const auto &c : kClasses) {
		const double h = c.frameHeight, w = h * 16.0 / 9.0;
		const fs::path dir = assetRoot() / c.name;
		const Picture bar = probe(dir / "TimeBarOutline.png"), floor = probe(dir / "StandFloor.png");
		ASSERT_TRUE(bar.loaded && floor.loaded);
		const double freeHeight = 0.7 * h - 0.5 * bar.h * (0.75 * w / bar.w) - floor.h * (w / floor.w);
		const double customerScale = freeHeight * 0.99 / c.figureHeight * 0.7;
		const json node = readNode(dir / "NodeLeft.csb");
		ASSERT_FALSE(node.is_discarded());
		for (const auto &p : node["parts"]) {
			const double drawn = p["scale"][1].get<double>() * customerScale;
			EXPECT_GT(drawn, 0.8) << c.name << " " << p["image"];
			EXPECT_LT(drawn, 1.25) << c.name << " " << p["image"];
		}
	}
}

// The splash preloads the customers' pictures from Customer::figurePictures(), so a figure's part
// missing there would be decoded in a trading frame.
TEST_F(AssetFiles, EveryPictureACustomersFigureShowsIsPreloaded) {
	const std::span<const char *const> preloaded = zest::Customer::figurePictures();
	auto isPreloaded = [&](const std::string &p_name) {
		return std::any_of(preloaded.begin(), preloaded.end(), [&](const char *p_each) { return p_name == p_each; });
	};
	for (const auto &c : kClasses) {
		for (const char *file : {"NodeLeft.csb", "NodeRight.csb"}) {
			const json node = readNode(assetRoot() / c.name / file);
			ASSERT_TRUE(node.is_object()) << c.name << "/" << file;
			for (const auto &part : node["parts"]) {
				if (part.contains("image")) {
					EXPECT_TRUE(isPreloaded(part["image"].get<std::string>())) << c.name << "/" << file << ": " << part["image"];
				}
			}
		}
		for (const char *name : preloaded) {
			EXPECT_TRUE(probe(assetRoot() / c.name / name).loaded) << c.name << "/" << name;
		}
	}
}

} // namespace
