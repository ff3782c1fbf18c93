#include "engine/scene_director.h"

#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/render_context.h"
#include "engine/scheduler.h"
#include "engine/stage.h"
#include "backend.h"
#include "fade_transition.h"
#include "stage_drawing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {
namespace {
constexpr float kMaxFrameSeconds = 0.25f;
// A fade frame makes the incoming scene's pictures until this long after the frame began (with
// one more picture begun just before, that fits a 1080p frame's budget), or for the least time
// where the frame took longer already (large frames), so that the scene is made on the way.
constexpr double kPreparedFrameSeconds = 0.005;
constexpr double kLeastPreparingSeconds = 0.001;
// At launch, before any frame, the first scene has time enough.
constexpr double kLaunchPreparingSeconds = 0.5;
// Large pictures let go (a screen's at the end of its fade) give their memory back this long a
// frame, spread over the next frames.
constexpr double kFreeingSecondsPerFrame = 0.0005;
}

SceneDirector &SceneDirector::getInstance() {
	static SceneDirector director;
	return director;
}

SceneDirector::SceneDirector() : stageDrawing_(std::make_unique<StageDrawing>()) {}
SceneDirector::~SceneDirector() = default;

void SceneDirector::setView(std::unique_ptr<View> p_view) {
	view_ = std::move(p_view);
	if (view_) {
		setFrameSize(view_->getFrameSize());
	}
}

void SceneDirector::setFrameSize(Size p_frame) {
	frameSize_ = p_frame;
	stage_ = stageFor(p_frame);
	visibleSize_ = stage_.size;
}

void SceneDirector::setVisibleSize(Size p_size) {
	frameSize_ = p_size;
	stage_ = {{0, 0}, p_size};
	visibleSize_ = p_size;
}

float SceneDirector::getTextScale() const {
	return referenceFrame_.width > 0 ? stage_.size.width / referenceFrame_.width : 1.0f;
}

void SceneDirector::createView(const std::string &p_title) {
	if (!viewFactory_) {
		log::error("director", "no platform view factory; cannot create the view '", p_title, "'");
		return;
	}
	setView(viewFactory_(p_title));
}

void SceneDirector::setViewFactory(std::function<std::unique_ptr<View>(const std::string &)> p_factory) {
	viewFactory_ = std::move(p_factory);
}

void SceneDirector::runWithScene(const RefPtr<Scene> &p_scene) {
	if (running_) {
		log::warn("director", "runWithScene while a scene runs; replacing it instead");
		replaceScene(p_scene, 0);
		return;
	}
	if (!p_scene) {
		log::error("director", "runWithScene with no scene");
		return;
	}
	running_ = p_scene;
	running_->onEnter();
}

void SceneDirector::replaceScene(const RefPtr<Scene> &p_scene, float p_fadeSeconds) {
	if (!p_scene) {
		log::error("director", "replaceScene with no scene ignored");
		return;
	}
	// The later request wins over any earlier one still waiting.
	pending_ = p_scene;
	pendingFade_ = std::max(0.0f, p_fadeSeconds);
}

void SceneDirector::dropAllScenes() {
	pending_.reset();
	input_.reset();
	windowInput_.reset();
	if (fade_) {
		retire(fade_->takeOutgoing());
		retire(fade_->takeIncoming());
		fade_.reset();
	}
	RefPtr<Scene> old = std::move(running_);
	retire(old);
}

void SceneDirector::replaceSceneNow(const RefPtr<Scene> &p_scene) {
	if (!p_scene) {
		return;
	}
	dropAllScenes();
	running_ = p_scene;
	running_->onEnter();
}

bool SceneDirector::isTransitionRunning() const { return bool(fade_); }
Scene *SceneDirector::getOutgoingScene() const { return fade_ ? fade_->outgoing() : nullptr; }
Scene *SceneDirector::getIncomingScene() const { return fade_ ? fade_->incoming() : nullptr; }

void SceneDirector::retire(const RefPtr<Scene> &p_scene) {
	if (p_scene) {
		if (p_scene->isRunning()) {
			p_scene->onExit();
		}
		p_scene->cleanup(nullptr);
	}
}

void SceneDirector::beginFade(RefPtr<Scene> p_outgoing, RefPtr<Scene> p_incoming, float p_seconds, float p_startBlackness) {
	input_.reset();
	if (!p_incoming->isRunning()) {
		p_incoming->onEnter();
	}
	fade_ = FadeTransition::create(std::move(p_outgoing), std::move(p_incoming), p_seconds, p_startBlackness);
	running_ = fade_;
	fadeFrame_ = frames_;
}

void SceneDirector::finishFade() {
	RefPtr<FadeTransition> fade = std::move(fade_);
	retire(fade->takeOutgoing());
	running_ = fade->takeIncoming();
}

void SceneDirector::applyPending() {
	if (!pending_) {
		return;
	}
	RefPtr<Scene> next = std::move(pending_);
	const float seconds = pendingFade_;
	RefPtr<Scene> current;
	float blackness = 0;
	if (fade_) {
		// A new request during a fade wins: the scene on screen now is the one to fade from,
		// from the darkness reached, so nothing jumps; the other is dropped unless it is wanted.
		RefPtr<FadeTransition> fade = std::move(fade_);
		blackness = fade->blackness();
		RefPtr<Scene> other;
		if (fade->showsIncoming()) {
			current = fade->takeIncoming();
			other = fade->takeOutgoing();
		} else {
			current = fade->takeOutgoing();
			other = fade->takeIncoming();
		}
		if (other != next) {
			retire(other);
		}
	} else {
		current = running_;
	}
	if (seconds <= 0 || !current) {
		if (current != next) {
			retire(current);
		}
		input_.reset();
		running_ = next;
		if (!running_->isRunning()) {
			running_->onEnter();
		}
		return;
	}
	if (current == next) {
		if (blackness > 0) {
			// Asked back for the scene on screen: brighten again from where the fade was.
			beginFade(nullptr, std::move(next), seconds, blackness);
		} else {
			running_ = current;
		}
		return;
	}
	beginFade(std::move(current), std::move(next), seconds, blackness);
}

void SceneDirector::startAnimation() {
	if (!animating_) {
		animating_ = true;
		restarted_ = true;
	}
}

void SceneDirector::runFrame(float p_dt, RenderContext *p_context) {
	if (!animating_) {
		return;
	}
	frameBegan_ = std::chrono::steady_clock::now();
	float dt = restarted_ ? 0.0f : std::clamp(p_dt, 0.0f, kMaxFrameSeconds);
	restarted_ = false;
	lastDelta_ = dt;
	inFrame_ = true;
	KeyValueStore::getInstance().beginFrame();
	applyPending();
	if (fade_) {
		fade_->advance(dt);
	}
	Scheduler::instance().tick(dt);
	if (fade_ && fade_->isFinished()) {
		finishFade();
	}
	++frames_;
	if (p_context) {
		drawFrame(*p_context);
	}
	backend::freeLetGoImages(kFreeingSecondsPerFrame);
	inFrame_ = false;
	KeyValueStore::getInstance().endOfFrame();
}

void SceneDirector::drawScene(RenderContext &p_context, Scene &p_scene) {
	stageDrawing_->draw(p_context, p_scene, stage_, frameSize_);
}

void SceneDirector::drawFrame(RenderContext &p_context) {
	if (!fade_) {
		if (running_) {
			drawScene(p_context, *running_);
			prepareHiddenText(p_context);
		}
		return;
	}
	if (Scene *shown = fade_->shownScene()) {
		drawScene(p_context, *shown);
	}
	// The black covers the whole window, margins too.
	const float black = fade_->blackness();
	if (black > 0) {
		p_context.fillView({0, 0, 0, uint8_t(std::lround(black * 255.0f))});
	}
	// While the outgoing scene darkens, the incoming one's pictures are made in what is left of
	// a frame's few milliseconds, so that its first frame draws from them instead of making them
	// all. Not on the fade's first frame, which usually built the scene.
	Scene *next = fade_->incoming();
	if (next && !fade_->showsIncoming() && !fade_->isIncomingPrepared() && frames_ > fadeFrame_ + 1 &&
			p_context.beginPreparing(preparingSecondsLeft())) {
		drawScene(p_context, *next);
		if (p_context.endPreparing()) {
			fade_->setIncomingPrepared();
		}
	}
}

double SceneDirector::preparingSecondsLeft() const {
	const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameBegan_).count();
	return std::max(kPreparedFrameSeconds - spent, kLeastPreparingSeconds);
}

void SceneDirector::prepareRunningScene(RenderContext &p_context) {
	if (running_ && !fade_ && p_context.beginPreparing(kLaunchPreparingSeconds)) {
		drawScene(p_context, *running_);
		p_context.endPreparing();
	}
}

void SceneDirector::prepareHiddenText(RenderContext &p_context) {
	// Once the scene runs alone (after its fade, the outgoing scene gone), so that its hidden
	// panels' text does not add to both scenes' memory at once.
	if (running_.get() == hiddenTextPrepared_) {
		return;
	}
	if (p_context.beginPreparing(preparingSecondsLeft())) {
		prepareTree(p_context, *running_);
		if (p_context.endPreparing()) {
			hiddenTextPrepared_ = running_.get();
		}
	}
}

void SceneDirector::reset() {
	dropAllScenes();
	animating_ = true;
	restarted_ = false;
	ending_ = false;
	frames_ = 0;
	referenceFrame_ = {};
}

} // namespace engine
