// SceneDirector: runs one scene at a time and replaces it, at once or under a fade through
// black (first half: the old scene fades out; second half: the new one fades in). Both
// scenes are stepped during the fade; the old one is released when the fade ends. A
// replacement asked for during a fade wins over the earlier one without a jump: the scene
// on screen at that moment fades out from the darkness reached, towards the later scene,
// at the pace of the later request's length (asked back for the scene on screen, the fade
// brightens again towards it); the scene that was not on screen is released. While a fade
// runs the running scene is the fade itself, so a look-up of the running scene's children
// finds nothing. While the outgoing scene darkens, the incoming one is drawn into a context that
// can prepare (RenderContext::beginPreparing), writing nothing, in what is left of a few
// milliseconds after each frame began, or a millisecond at least (from the fade's second frame
// on), until its pictures are all made. Scene replacements asked for while the tree is being walked (from call-backs,
// updates, input) take effect at the start of the next frame.
//
// Frame (runFrame): actions, then per-frame updates, then drawing, then the key-value store
// writes what changed. dt is capped at 0.25 s and is 0 on the first frame after the frame
// loop is restarted. Ending the application finishes the frame; the platform loop then
// flushes the store and returns. Process-wide; main thread only.
//
// Stage (stage.h): the visible size that scenes lay out in is the stage's, chosen from the
// view's frame size. Nodes live in stage coordinates; the director draws the scene moved to
// the stage's place in the window and clipped to it, and continues the scene's backdrop
// (Node::setBackdrop) into the margins around it. Touches from the window go through
// windowInput(), which maps them onto the stage. Text sizes follow the stage's ratio to the
// reference frame of the size class (getTextScale, Label).
#pragma once

#include "engine/input_dispatcher.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/view.h"
#include "engine/window_input.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class RenderContext;
class FadeTransition;
class StageDrawing;

class SceneDirector {
public:
	static SceneDirector &getInstance();

	// The view --------------------------------------------------------------------------------
	View *getView() const { return view_.get(); }
	void setView(std::unique_ptr<View> p_view);
	// Asks the platform for a full-screen view with this title (used only when there is none).
	void createView(const std::string &p_title);
	void setViewFactory(std::function<std::unique_ptr<View>(const std::string &p_title)> p_factory);
	// The visible size in pixels: the stage's size, which every scene lays itself out in (no
	// design resolution).
	Size getVisibleSize() const { return visibleSize_; }
	// The window's (or offscreen picture's) size in pixels; the stage is chosen from it. The
	// view sets it when it is handed over.
	void setFrameSize(Size p_frame);
	Size getFrameSize() const { return frameSize_; }
	// Tests and tools: a frame of exactly p_size that is all stage, whatever its shape.
	void setVisibleSize(Size p_size);
	// The stage in window coordinates (pixels, origin bottom-left, whole numbers).
	Rect getStageRect() const { return stage_; }
	// Window coordinates to the stage's, and back.
	Vec2 windowToStage(Vec2 p_window) const { return p_window - stage_.origin; }
	Vec2 stageToWindow(Vec2 p_stage) const { return p_stage + stage_.origin; }

	// The frame that the size class's pictures and text sizes are made for (1920 × 1080 for the
	// large class, ...), told by the game when it picks the class. Until then, none.
	void setReferenceFrame(Size p_frame) { referenceFrame_ = p_frame; }
	Size getReferenceFrame() const { return referenceFrame_; }
	// The stage's width over the reference frame's: how much larger texts are drawn than at
	// the reference. 1 without a reference frame. By width, since the layouts size nearly
	// everything, pictures and fonts alike, as fractions of the width.
	float getTextScale() const;
	void setDisplayStats(bool p_on) { displayStats_ = p_on; }
	bool isDisplayingStats() const { return displayStats_; }

	// Frame interval in seconds (1/60 by default).
	void setFrameInterval(double p_seconds) { frameInterval_ = p_seconds; }
	double getFrameInterval() const { return frameInterval_; }

	// Scenes ------------------------------------------------------------------------------------
	void runWithScene(const RefPtr<Scene> &p_scene);
	// p_fadeSeconds <= 0 replaces without a fade (at the start of the next frame).
	void replaceScene(const RefPtr<Scene> &p_scene, float p_fadeSeconds);
	// Replaces the running scene now, without a fade, ending any fade and dropping a replacement
	// asked for earlier; the new scene is drawn this frame. Safe from a call-back, an update or a
	// listener too: the old scene leaves the tree at once (its actions, updates and listeners
	// stop), and a node whose call is running is released when that call returns.
	void replaceSceneNow(const RefPtr<Scene> &p_scene);
	// The running scene: during a fade, the fade itself.
	Scene *getRunningScene() const { return running_.get(); }
	bool isTransitionRunning() const;
	// During a fade: the scene that was running (null while brightening back towards the
	// scene on screen), and the scene that will.
	Scene *getOutgoingScene() const;
	Scene *getIncomingScene() const;

	// Frame loop ----------------------------------------------------------------------------------
	void stopAnimation() { animating_ = false; }
	void startAnimation();
	bool isAnimating() const { return animating_; }
	void end() { ending_ = true; }
	bool isEnding() const { return ending_; }
	// One frame of p_dt seconds (wall time since the last frame). Draws into p_context if given.
	void runFrame(float p_dt, RenderContext *p_context);
	// Draws the current state without stepping (screenshots).
	void drawFrame(RenderContext &p_context);
	// Makes, writing nothing, what the running scene's first frame would make (its pictures'
	// copies, its labels' pictures), where p_context can prepare: at launch, before the first
	// scene's first frame, which nothing comes before to prepare it under.
	void prepareRunningScene(RenderContext &p_context);
	uint64_t getFrameCount() const { return frames_; }
	// Time given to the last frame after capping, seconds.
	float getLastDelta() const { return lastDelta_; }

	InputDispatcher &input() { return input_; }
	// Touches in window coordinates (the platform's, the automation's).
	WindowInput &windowInput() { return windowInput_; }

	// Drops every scene and returns to the state of a fresh process (tests, restarts).
	void reset();

private:
	SceneDirector();
	~SceneDirector();
	void applyPending();
	void dropAllScenes();
	void beginFade(RefPtr<Scene> p_outgoing, RefPtr<Scene> p_incoming, float p_seconds, float p_startBlackness);
	void finishFade();
	static void retire(const RefPtr<Scene> &p_scene);
	void drawScene(RenderContext &p_context, Scene &p_scene);
	// Makes the running scene's hidden text in what is left of the frame, until it is all made.
	void prepareHiddenText(RenderContext &p_context);
	// What is left of this frame's few milliseconds for preparing (a least share where it is spent).
	double preparingSecondsLeft() const;

	std::unique_ptr<View> view_;
	std::function<std::unique_ptr<View>(const std::string &)> viewFactory_;
	Size visibleSize_{1280, 720};
	Size frameSize_{1280, 720};
	Rect stage_{{0, 0}, {1280, 720}};
	Size referenceFrame_;
	double frameInterval_ = 1.0 / 60.0;
	bool displayStats_ = false;
	RefPtr<Scene> running_;
	// The running scene whose hidden nodes' text (Node::prepareDrawing) is made, in what is
	// left of its first frames; only compared, never followed.
	const Scene *hiddenTextPrepared_ = nullptr;
	RefPtr<FadeTransition> fade_;
	RefPtr<Scene> pending_;
	float pendingFade_ = 0;
	bool animating_ = true;
	bool restarted_ = false;
	bool ending_ = false;
	bool inFrame_ = false;
	uint64_t frames_ = 0;
	// The frame the fade began on, and when this frame's runFrame began.
	uint64_t fadeFrame_ = 0;
	std::chrono::steady_clock::time_point frameBegan_{};
	float lastDelta_ = 0;
	InputDispatcher input_;
	WindowInput windowInput_{*this};
	std::unique_ptr<StageDrawing> stageDrawing_;
};

} // namespace engine
