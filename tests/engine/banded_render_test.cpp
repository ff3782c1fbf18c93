// The software frame drawn in bands on threads against the same frames drawn by one context:
// every pixel the same, frame after frame, as copies are made, kept and dropped.
#include "engine_fixture.h"

#include "banded_render_context.h"
#include "pixman_render_context.h"

#include "engine/action.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/particle_emitter.h"
#include "engine/progress_bar.h"
#include "engine/sprite.h"

#include "backend.h"
#include "row_bands.h"
#include "support/allocation_counter.h"
#include "support/laid_out_text.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace engine;
using engine::testing::EngineTest;

namespace {

class BandedRenderTest : public EngineTest {
protected:
	// A busy scene: a backdrop carried across the margins, large pictures, pictures moving,
	// growing, turning and fading across the bands' edge, labels changing and growing, pictures
	// that hide what is beneath them, a turning rain.
	void buildScene() {
		sprites_.clear();
		RefPtr<Scene> scene = runNewScene();
		RefPtr<GradientLayer> sky = GradientLayer::create({203, 254, 255, 255}, {139, 222, 255, 255}, {0, -1});
		scene->addChild(sky);
		RefPtr<Sprite> floor = Sprite::create("Bar200x20.png");
		floor->setScaleX(3);
		floor->setPosition(284, 10);
		floor->setBackdrop(true);
		sky->addChild(floor);
		// Large enough that their copies are made in bands, upright and turned.
		for (float turn : {0.0f, 20.0f}) {
			RefPtr<Sprite> large = Sprite::create("Box100x50.png");
			large->setScale(turn == 0 ? 5.0f : 4.0f);
			large->setRotation(turn);
			large->setOpacity(120);
			large->setPosition(turn == 0 ? 200.0f : 330.0f, 160);
			sky->addChild(large);
		}
		for (int i = 0; i < 6; ++i) {
			RefPtr<Sprite> sprite = Sprite::create(i % 2 ? "Box100x50.png" : "Square64.png");
			sprite->setPosition(float(60 + i * 80), float(40 + i * 45));
			sprite->runAction(Sequence::create({MoveBy::create(2.0, {30, 90}), MoveBy::create(2.0, {-30, -90})}));
			sprite->runAction(Sequence::create({ScaleTo::create(0.5, 1.6f), FadeTo::create(2.0, 90)}));
			sky->addChild(sprite);
			sprites_.push_back(sprite.get());
		}
		// Mirrored: resampled through a coverage mask on every frame; the still one's mask
		// overlaps the turning one's, which is rasterised later in the frame.
		RefPtr<Sprite> still = Sprite::create("Box100x50.png");
		still->setScaleX(-1.3f);
		still->setScaleY(1.2f);
		still->setRotation(15);
		still->setPosition(270, 165);
		sky->addChild(still);
		RefPtr<Sprite> mirrored = Sprite::create("Box100x50.png");
		mirrored->setScaleX(-1.3f);
		mirrored->setPosition(240, 150);
		sky->addChild(mirrored);
		sprites_.push_back(mirrored.get());
		RefPtr<ProgressBar> bar = ProgressBar::create("Bar200x20.png");
		bar->setPosition(280, 158);
		bar->setScale(1.5f);
		sky->addChild(bar);
		bar_ = bar.get();
		RefPtr<Label> money = Label::create("$40.00", "DejaVuSans.ttf", 28);
		money->enableOutline({0, 0, 0, 255}, 2);
		money->setPosition(284, 162);
		sky->addChild(money);
		money_ = money.get();
		// Text in one colour is blended through its own coverage, across the bands' seam.
		RefPtr<Label> stock = Label::create("Cups 25", "DejaVuSans.ttf", 30);
		stock->setTextColor({20, 60, 200, 255});
		stock->setOpacity(200);
		stock->setPosition(284, 180);
		sky->addChild(stock);
		stock_ = stock.get();
		// Over most of it, what hides what was drawn before: an opaque picture moving, and a
		// panel with round corners growing (its opaque middle hides, its corners do not).
		RefPtr<Sprite> block = Sprite::create("Square64.png");
		block->setScale(2.6f);
		block->setPosition(120, 150);
		block->runAction(Sequence::create({MoveBy::create(3.0, {200, 20}), MoveBy::create(3.0, {-200, -20})}));
		sky->addChild(block);
		RefPtr<Sprite> panel = Sprite::create("Panel80x40.png");
		panel->setPosition(300, 140);
		sky->addChild(panel);
		panel_ = panel.get();
		// Large text growing: its colours made in bands, and at levels while it is small.
		RefPtr<Label> banner = Label::create("Donate to charity", "DejaVuSans.ttf", 120);
		banner->setTextColor({255, 240, 120, 255});
		banner->setPosition(240, 90);
		sky->addChild(banner);
		banner_ = banner.get();
		ParticleSettings rain;
		rain.textureName = "Square64.png";
		rain.capacity = 60;
		rain.angle = -90;
		rain.speed = 150;
		rain.positionVariance = {280, 0};
		rain.life = 3;
		rain.emissionRate = 20;
		rain.startSpinVariance = 180;
		rain.endSpin = 360;
		rain.startSize = 40;
		rain.endSize = 20;
		RefPtr<ParticleEmitter> emitter = ParticleEmitter::create(rain);
		emitter->setPosition(284, 330);
		sky->addChild(emitter);
	}

	void step(int p_frame) {
		frames(1);
		// Turning for the first 100 frames (a copy a degree), whose copies are dropped later; the
		// mirrored one has no copies.
		for (size_t i = 0; i < sprites_.size() && p_frame < 100; ++i) {
			sprites_[i]->setRotation(float(p_frame) * float(i) * 1.5f);
		}
		sprites_.back()->setRotation(float(p_frame) * 2.5f);
		bar_->setPercent(float(p_frame % 100));
		panel_->setScale(3.0f + 0.37f * float(p_frame % 9));
		banner_->setScale(0.05f + 0.07f * float(p_frame % 13));
		char text[32];
		std::snprintf(text, sizeof text, "$%d.%02d", 40 + p_frame / 7, p_frame % 100);
		money_->setString(text);
		std::snprintf(text, sizeof text, "Cups %d", 25 + p_frame / 5);
		stock_->setString(text);
	}

	std::vector<Sprite *> sprites_;
	ProgressBar *bar_ = nullptr;
	Sprite *panel_ = nullptr;
	Label *banner_ = nullptr;
	Label *money_ = nullptr;
	Label *stock_ = nullptr;
};

struct Surface {
	SDL_Surface *surface;
	explicit Surface(int p_width, int p_height) :
			surface(SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_ARGB8888)) {}
	~Surface() { SDL_FreeSurface(surface); }
	bool same(const Surface &p_other, int &r_firstRow) const {
		for (int y = 0; y < surface->h; ++y) {
			if (std::memcmp(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch,
						static_cast<uint8_t *>(p_other.surface->pixels) + y * p_other.surface->pitch, size_t(surface->w) * 4) != 0) {
				r_firstRow = y;
				return false;
			}
		}
		return true;
	}
};

// 800 × 320 puts margins beside the stage (a clip and draws outside it); 480 × 321 has an odd
// height, so that the bands differ by a row; three bands as well as two, and one, whose writes
// are kept and culled the same way.
TEST_F(BandedRenderTest, BandedFramesAreThePixelsOfOneContextsFrames) {
	struct Case {
		Size frame;
		int bands;
	};
	for (const Case c : {Case{{800, 320}, 2}, Case{{480, 321}, 2}, Case{{480, 320}, 3}, Case{{480, 320}, 1}}) {
		SCOPED_TRACE(std::to_string(int(c.frame.width)) + "x" + std::to_string(int(c.frame.height)) + ", bands " +
				std::to_string(c.bands));
		director().setFrameSize(c.frame);
		buildScene();
		const int w = int(c.frame.width), h = int(c.frame.height);
		Surface alone(w, h), banded(w, h);
		ASSERT_TRUE(alone.surface && banded.surface);
		backend::PixmanRenderContext one;
		backend::BandedRenderContext bands(c.bands);
		ASSERT_EQ(bands.bands(), c.bands);
		ASSERT_TRUE(one.setTarget(alone.surface));
		ASSERT_TRUE(bands.setTarget(banded.surface));
		int differing = 0, hiding = 0;
		for (int frame = 0; frame < 360; ++frame) {
			step(frame);
			one.beginFrame({20, 20, 20, 255});
			director().drawFrame(one);
			one.endFrame();
			bands.beginFrame({20, 20, 20, 255});
			director().drawFrame(bands);
			bands.endFrame();
			hiding += bands.writesHidden() > 0;
			int row = 0;
			if (!alone.same(banded, row)) {
				ADD_FAILURE() << "frame " << frame << " differs from row " << row;
				if (++differing == 3) {
					break;
				}
			}
		}
		// Writes hidden on most frames, and their pixels still one thread's.
		EXPECT_GT(hiding, 300);
	}
}

TEST_F(BandedRenderTest, SteadyBandedFramesAllocateNothing) {
	director().setFrameSize({480, 320});
	buildScene();
	Surface target(480, 320);
	backend::BandedRenderContext bands(2);
	ASSERT_TRUE(bands.setTarget(target.surface));
	auto drawn = [&](int p_from, int p_count) {
		for (int frame = p_from; frame < p_from + p_count; ++frame) {
			step(frame);
			bands.beginFrame({20, 20, 20, 255});
			director().drawFrame(bands);
			bands.endFrame();
		}
	};
	drawn(0, 120);
	zest::testing::startCountingAllocations();
	drawn(120, 240);
	EXPECT_EQ(zest::testing::stopCountingAllocations(), 0);
}

// A large text picture is drawn in bands too: its bytes must be those of one thread's, for text
// in one colour (its coverage) and outlined, premultiplied and straight, on several lines whose
// glyphs reach into each other's rows.
TEST_F(BandedRenderTest, TextDrawnInBandsIsTheTextOfOneThread) {
	const zest::testing::LaidOutText text(90, 6, {"Would you like to", "Wjg AVAy, Qq $1.25", "your old game?"});
	ASSERT_TRUE(text.font && text.outlined) << text.error;
	backend::Font *font = text.font;
	const backend::TextLayout layout = text.layout(backend::fontLineSkip(font) * 2 / 3);
	auto bytesOf = [](const backend::Image *p_image) {
		const SDL_Surface *surface = p_image->surface;
		return std::string(static_cast<const char *>(surface->pixels), size_t(surface->pitch) * size_t(surface->h));
	};
	const bool wasPremultiplied = backend::premultipliedPictures();
	for (bool premultiplied : {true, false}) {
		backend::setPremultipliedPictures(premultiplied);
		for (backend::Font *outline : {static_cast<backend::Font *>(nullptr), text.outlined}) {
			SCOPED_TRACE(std::string(outline ? "outlined" : "coverage") + (premultiplied ? ", premultiplied" : ", straight"));
			backend::Image *alone = backend::renderText(font, outline, layout, {250, 220, 40, 200}, {90, 30, 160, 255});
			std::string inBands;
			{
				backend::BandedRenderContext bands(2);
				ASSERT_EQ(backend::textBands(), &bands);
				backend::Image *banded = backend::renderText(font, outline, layout, {250, 220, 40, 200}, {90, 30, 160, 255});
				ASSERT_TRUE(alone && banded);
				ASSERT_GT(int64_t(banded->surface->w) * banded->surface->h, 64 * 1024);
				inBands = bytesOf(banded);
				backend::destroyImage(banded);
			}
			EXPECT_EQ(backend::textBands(), nullptr);
			EXPECT_TRUE(inBands == bytesOf(alone));
			backend::destroyImage(alone);
		}
	}
	backend::setPremultipliedPictures(wasPremultiplied);
}

} // namespace
