#include "engine/platform.h"

#include "engine/audio_player.h"
#include "engine/file_paths.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/scene_director.h"
#include "engine/whole_file.h"
#include "backend.h"
#include "display_connection.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "font_cache.h"
#include "frame_pacer.h"
#include "banded_render_context.h"
#include "pixman_render_context.h"
#include "sdl_render_context.h"
#include "sdl_types.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {

class SdlView : public View {
public:
	SdlView(Size p_size, std::string p_title) : size_(p_size), title_(std::move(p_title)) {}
	Size getFrameSize() const override { return size_; }
	const std::string &getTitle() const override { return title_; }

private:
	Size size_;
	std::string title_;
};

// Keys other than Back reach the game as 1000 + their scancode, so none can be mistaken for it.
constexpr int kOtherKeyBase = 1000;

// SDL's own messages go through the game's one log.
void forwardSdlLog(void *, int, SDL_LogPriority p_priority, const char *p_message) {
	LogLevel level = LogLevel::Error;
	if (p_priority <= SDL_LOG_PRIORITY_DEBUG) {
		level = LogLevel::Debug;
	} else if (p_priority == SDL_LOG_PRIORITY_INFO) {
		level = LogLevel::Info;
	} else if (p_priority == SDL_LOG_PRIORITY_WARN) {
		level = LogLevel::Warning;
	}
	log::write(level, "sdl", p_message ? p_message : "");
}

} // namespace

namespace {

// Points the software renderer at the window's surface, or at an offscreen picture of its
// size that is copied there when the surface has a format it cannot draw into.
template <typename Backend> bool targetWindowSurface(Backend &r_backend) {
	SDL_Surface *surface = SDL_GetWindowSurface(r_backend.window);
	if (!surface) {
		return false;
	}
	SDL_Surface *drawn = surface;
	if (!backend::PixmanRenderContext::canDrawInto(surface)) {
		if (!r_backend.offscreen || r_backend.offscreen->w != surface->w || r_backend.offscreen->h != surface->h) {
			SDL_FreeSurface(r_backend.offscreen);
			r_backend.offscreen = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
		}
		drawn = r_backend.offscreen;
	}
	return drawn && (r_backend.software->drawsInto(drawn) || r_backend.software->setTarget(drawn));
}

} // namespace

struct Platform::Backend {
	SDL_Window *window = nullptr;
	SDL_Renderer *renderer = nullptr;
	SDL_Surface *offscreen = nullptr;
	// A GPU draws through SDL's renderer; headless pictures and windows without one are drawn
	// by our software renderer into the offscreen picture or the window's own surface, in two
	// bands on two threads where the process has two cores.
	std::unique_ptr<backend::SdlRenderContext> context;
	std::unique_ptr<backend::BandedRenderContext> software;
	RenderContext *active = nullptr;
	bool mouseDown = false;
	Uint64 lastCounter = 0;
};

Platform &Platform::getInstance() {
	static Platform platform;
	return platform;
}

// What shutdown() uses is made first, so that it outlives the platform even when the process
// ends without shutdown() (exit() from inside a library): statics die in reverse order.
Platform::Platform() {
	Scheduler::instance();
	KeyValueStore::getInstance();
	AudioPlayer::getInstance();
	SceneDirector::getInstance();
	TextureCache::getInstance();
	FontCache::getInstance();
}

Platform::~Platform() { shutdown(); }

RenderContext *Platform::renderContext() const { return backend_ ? backend_->active : nullptr; }

bool Platform::start(const PlatformOptions &p_options, Application &p_application) {
	options_ = p_options;
	application_ = &p_application;
#if defined(__GLIBC__)
	// Pictures, copies and text come and go in blocks of megabytes. The allocator's own threshold
	// rises to the largest block freed, after which such blocks are carved from the heap and leave
	// it fragmented: a drawn season at 3840x2160 peaked 50 MB higher. Mapped blocks go back whole.
	mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
	backend_ = std::make_unique<Backend>();
	SDL_LogSetOutputFunction(forwardSdlLog, nullptr);
	// First, so that a second game on the same data directory stops before it shows anything.
	if (!KeyValueStore::getInstance().open(KeyValueStore::defaultDirectory(options_.dataDirectory))) {
		return false;
	}
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
	if (options_.landscape) {
		// Phones: the window turns with the device between the two landscape orientations only.
		SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
	}

	const int width = std::max(1, int(options_.frameSize.width));
	const int height = std::max(1, int(options_.frameSize.height));
	const SurfaceAttributes surface = p_application.surfaceAttributes();
	if (options_.headless) {
		if (SDL_Init(0) != 0) {
			log::error("platform", "SDL could not start: ", SDL_GetError());
			return false;
		}
		backend_->offscreen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
		backend_->software = std::make_unique<backend::BandedRenderContext>(backend::BandedRenderContext::bandsForThisMachine());
		if (!backend_->software->setTarget(backend_->offscreen)) {
			log::error("platform", "the offscreen picture could not be made: ", SDL_GetError());
			return false;
		}
	} else {
		if (!options_.windowClass.empty()) {
			// SDL 2 reads the class from these when its video starts; one the user set wins.
			setenv("SDL_VIDEO_X11_WMCLASS", options_.windowClass.c_str(), 0);
			setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.windowClass.c_str(), 0);
		}
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
			log::error("platform", backend::noDisplayProblem(nullptr, SDL_GetError()));
			return false;
		}
		if (std::string problem = backend::noDisplayProblem(SDL_GetCurrentVideoDriver());
				!problem.empty() && !options_.allowUnseenWindow) {
			log::error("platform", problem);
			return false;
		}
		backend::endCleanlyOnDisplayLoss();
		SDL_GL_SetAttribute(SDL_GL_RED_SIZE, surface.red);
		SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, surface.green);
		SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, surface.blue);
		SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, surface.alpha);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, surface.depth);
		SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, surface.stencil);
		Uint32 flags = SDL_WINDOW_SHOWN;
		if (options_.fullscreen) {
			flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
		}
		backend_->window = SDL_CreateWindow(options_.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
				width, height, flags);
		if (!backend_->window) {
			log::error("platform", "the window could not be made: ", SDL_GetError());
			return false;
		}
		backend_->renderer = SDL_CreateRenderer(backend_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
		if (!backend_->renderer) {
			log::info("platform", "no accelerated renderer (", SDL_GetError(), "); drawing in software");
			backend_->software = std::make_unique<backend::BandedRenderContext>(backend::BandedRenderContext::bandsForThisMachine());
			if (!targetWindowSurface(*backend_)) {
				log::error("platform", "the window's surface could not be had: ", SDL_GetError());
				return false;
			}
		}
		SDL_RendererInfo info;
		if (backend_->renderer && SDL_GetRendererInfo(backend_->renderer, &info) == 0) {
			log::debug("platform", "renderer ", info.name, (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : "");
		}
	}
	if (backend_->renderer) {
		backend_->context = std::make_unique<backend::SdlRenderContext>(backend_->renderer);
		backend_->active = backend_->context.get();
	} else {
		backend_->active = backend_->software.get();
	}
	// Before anything is loaded: the software renderer draws premultiplied pictures as they are.
	backend::setPremultipliedPictures(backend_->software != nullptr);
	const Rect view = backend_->active->viewRect();

	SceneDirector &director = SceneDirector::getInstance();
	director.setView(std::make_unique<SdlView>(view.size, options_.windowTitle));
	// The view exists already; a game that asks for one while there is none gets the same surface.
	director.setViewFactory([view](const std::string &p_title) { return std::make_unique<SdlView>(view.size, p_title); });

	FilePaths::getInstance().setAssetRoot(options_.assetRoot);
	AudioPlayer::getInstance().start(options_.headless ? AudioPlayer::Output::Record : AudioPlayer::Output::Device);
	started_ = true;
	backend_->lastCounter = SDL_GetPerformanceCounter();
	p_application.applicationDidFinishLaunching();
	if (backend_->software) {
		director.prepareRunningScene(*backend_->software);
	}
	return true;
}

void Platform::enterBackground() {
	if (background_) {
		return;
	}
	background_ = true;
	if (application_) {
		application_->applicationDidEnterBackground();
	}
	KeyValueStore::getInstance().flushNow();
}

void Platform::enterForeground() {
	if (!background_) {
		return;
	}
	background_ = false;
	if (application_) {
		application_->applicationWillEnterForeground();
	}
}

void Platform::pumpEvents() {
	// Window coordinates; the director's window input maps them onto the stage.
	WindowInput &input = SceneDirector::getInstance().windowInput();
	// The software path draws without an SDL render context; the view is the frame size then.
	const Rect view = backend_->context ? backend_->context->viewRect()
										: Rect{{0, 0}, SceneDirector::getInstance().getFrameSize()};
	int windowW = 1, windowH = 1;
	if (backend_->window) {
		SDL_GetWindowSize(backend_->window, &windowW, &windowH);
	}
	// Mouse coordinates are in window points; the view may have more pixels (high density).
	const float toPixelsX = view.size.width / float(std::max(1, windowW));
	const float toPixelsY = view.size.height / float(std::max(1, windowH));
	auto point = [&](int p_x, int p_y) { return Vec2{float(p_x) * toPixelsX, view.size.height - float(p_y) * toPixelsY}; };

	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		switch (event.type) {
			case SDL_QUIT:
				// The window's close button ends the game as the quit pop-up's "yes" does.
				SceneDirector::getInstance().end();
				break;
			case SDL_MOUSEBUTTONDOWN:
				if (event.button.button == SDL_BUTTON_LEFT) {
					backend_->mouseDown = true;
					input.touchDown(point(event.button.x, event.button.y));
				}
				break;
			case SDL_MOUSEMOTION:
				if (backend_->mouseDown) {
					input.touchMove(point(event.motion.x, event.motion.y));
				}
				break;
			case SDL_MOUSEBUTTONUP:
				if (event.button.button == SDL_BUTTON_LEFT && backend_->mouseDown) {
					backend_->mouseDown = false;
					input.touchUp(point(event.button.x, event.button.y));
				}
				break;
			case SDL_KEYUP:
				if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
					SceneDirector::getInstance().input().keyReleased(keys::back);
				} else {
					SceneDirector::getInstance().input().keyReleased(kOtherKeyBase + int(event.key.keysym.scancode));
				}
				break;
			case SDL_WINDOWEVENT:
				if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
					enterBackground();
				} else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
					enterForeground();
				} else if (event.window.event == SDL_WINDOWEVENT_LEAVE && backend_->mouseDown) {
					backend_->mouseDown = false;
					input.touchCancel();
				}
				break;
			case SDL_APP_WILLENTERBACKGROUND:
				enterBackground();
				break;
			case SDL_APP_DIDENTERFOREGROUND:
				enterForeground();
				break;
			default:
				break;
		}
	}
}

void Platform::drawAndPresent() {
	if (!backend_->software) {
		backend_->context->beginFrame({0, 0, 0, 255});
		SceneDirector::getInstance().drawFrame(*backend_->context);
		SDL_RenderPresent(backend_->renderer);
		return;
	}
	// The window's surface is made again when the window changes; follow it.
	if (backend_->window && !targetWindowSurface(*backend_)) {
		return;
	}
	renderFrame();
	if (backend_->window) {
		if (backend_->offscreen) {
			SDL_BlitSurface(backend_->offscreen, nullptr, SDL_GetWindowSurface(backend_->window), nullptr);
		}
		SDL_UpdateWindowSurface(backend_->window);
	}
}

#ifndef __EMSCRIPTEN__ // the browser's run() is in web_platform.cpp
void Platform::run() {
	if (!started_) {
		return;
	}
	SceneDirector &director = SceneDirector::getInstance();
	const Uint64 frequency = SDL_GetPerformanceFrequency();
	backend_->lastCounter = SDL_GetPerformanceCounter();
	KeyValueStore &store = KeyValueStore::getInstance();
	FramePacer pacer;
	while (!director.isEnding()) {
		// Input belongs to the frame: a save that a tap starts reaches the disk whole at its end.
		store.beginFrame();
		pumpEvents();
		if (director.isEnding()) {
			break;
		}
		if (background_ || !director.isAnimating()) {
			store.endOfFrame();
			// Nothing runs or draws in the background; wait for the window to come back.
			SDL_WaitEventTimeout(nullptr, 100);
			backend_->lastCounter = SDL_GetPerformanceCounter();
			pacer.restart();
			continue;
		}
		const Uint64 now = SDL_GetPerformanceCounter();
		const float dt = float(double(now - backend_->lastCounter) / double(frequency));
		backend_->lastCounter = now;
		director.runFrame(dt, nullptr);
		drawAndPresent();
		// Whatever the renderer says of vsync: see FramePacer.
		pacer.waitForNextFrame(director.getFrameInterval());
	}
	store.flushNow();
}
#endif

void Platform::stepFrame(float p_dt) {
	if (started_) {
		SceneDirector::getInstance().runFrame(p_dt, nullptr);
		// A stopped director runs no frame; a save that input asked for is written all the same.
		KeyValueStore &store = KeyValueStore::getInstance();
		if (store.isInFrame()) {
			store.endOfFrame();
		}
	}
}

bool Platform::saveScreenshot(const std::filesystem::path &p_file, std::string *r_error) {
	std::string problem;
	if (!started_) {
		problem = "the platform has not started";
	} else {
		renderFrame();
		const Rect view = backend_->active->viewRect();
		SDL_Surface *picture = backend_->software ? backend_->software->target() : nullptr;
		SDL_Surface *readBack = nullptr;
		if (!picture) {
			readBack = SDL_CreateRGBSurfaceWithFormat(0, int(view.size.width), int(view.size.height), 32, SDL_PIXELFORMAT_ARGB8888);
			if (!readBack || SDL_RenderReadPixels(backend_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack->pixels, readBack->pitch) != 0) {
				problem = std::string("the frame could not be read back: ") + SDL_GetError();
			}
			picture = readBack;
		}
		// Encoded whole in memory first, so that every byte of the file's write can be checked.
		std::string png;
		if (problem.empty() && backend::encodePng(picture, png, problem)) {
			writeWholeFile(p_file, png, problem);
		}
		SDL_FreeSurface(readBack);
	}
	if (problem.empty()) {
		return true;
	}
	if (r_error) {
		*r_error = problem;
	} else {
		log::error("platform", "screenshot: '", p_file.string(), "' could not be written (", problem, ")");
	}
	return false;
}

void Platform::renderFrame() {
	if (!started_) {
		return;
	}
	if (backend_->software) {
		backend_->software->beginFrame({0, 0, 0, 255});
		SceneDirector::getInstance().drawFrame(*backend_->software);
		backend_->software->endFrame();
		return;
	}
	backend_->context->beginFrame({0, 0, 0, 255});
	SceneDirector::getInstance().drawFrame(*backend_->context);
	SDL_RenderFlush(backend_->renderer);
}

bool Platform::capturePixels(std::vector<Color4B> &r_pixels, int &r_width, int &r_height) {
	if (!started_) {
		return false;
	}
	renderFrame();
	const Rect view = backend_->active->viewRect();
	r_width = int(view.size.width);
	r_height = int(view.size.height);
	std::vector<uint32_t> raw(size_t(r_width) * size_t(r_height));
	if (SDL_Surface *drawn = backend_->software ? backend_->software->target() : nullptr) {
		for (int y = 0; y < r_height; ++y) {
			const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(drawn->pixels) + y * drawn->pitch);
			std::copy(row, row + r_width, raw.begin() + std::ptrdiff_t(y) * r_width);
		}
	} else if (SDL_RenderReadPixels(backend_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, raw.data(), r_width * 4) != 0) {
		log::error("platform", "the frame could not be read back: ", SDL_GetError());
		return false;
	}
	r_pixels.resize(raw.size());
	for (size_t i = 0; i < raw.size(); ++i) {
		const uint32_t p = raw[i];
		r_pixels[i] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
	}
	return true;
}

void Platform::shutdown() {
	if (!backend_) {
		return;
	}
	if (started_) {
		KeyValueStore::getInstance().flushNow();
		AudioPlayer::getInstance().shutdown();
	}
	SceneDirector::getInstance().reset();
	SceneDirector::getInstance().setView(nullptr);
	backend::freeLetGoImages(std::numeric_limits<double>::infinity());
	backend_->active = nullptr;
	backend_->software.reset();
	if (backend_->renderer) {
		backend::releaseDeviceTextures(backend_->renderer);
		backend_->context.reset();
		SDL_DestroyRenderer(backend_->renderer);
	}
	if (backend_->offscreen) {
		SDL_FreeSurface(backend_->offscreen);
	}
	if (backend_->window) {
		SDL_DestroyWindow(backend_->window);
	}
	backend_.reset();
	FontCache::getInstance().clear();
	started_ = false;
	TTF_Quit();
	SDL_Quit();
}

} // namespace engine
