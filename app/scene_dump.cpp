/*
 * Writes the scene tree and the engine's state as JSON text and finds nodes by name. describe goes
 * from parent to child and carries the parent's transform down, so that each node's centre comes
 * out in window coordinates; the node then adds its own entries through JsonStateWriter. Floats
 * are rounded by tidy while the tree is built, and wholeNumbersAsIntegers goes over the finished
 * document just before it becomes text.
 */
#include "scene_dump.h"

#include "engine/ad_service.h"
#include "engine/audio_player.h"
#include "engine/file_paths.h"
#include "engine/node.h"
#include "engine/scene_director.h"
#include "engine/state_writer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace zest {
namespace {

using nlohmann::json;

// Floats are written rounded to a millionth so that dumps stay readable and stable.
double tidy(double p_value) {
	// JSON has no infinity or NaN, and the library would write null where readers expect a number.
	if (!std::isfinite(p_value)) {
		return 0;
	}
	// Large values need no rounding, and scaling them could overflow.
	const double rounded = std::fabs(p_value) < 1e12 ? std::round(p_value * 1e6) / 1e6 : p_value;
	// A tiny negative such as -0.0000001 rounds to minus zero, which equals 0 and is returned as
	// plain 0.
	return rounded == 0 ? 0 : rounded;
}

// Whole numbers are written as integers ("4000", not "4000.0"), whoever wrote them.
void wholeNumbersAsIntegers(json &r_value) {
	if (r_value.is_number_float()) {
		const double value = r_value.get<double>();
		// The bound keeps the cast inside a signed 64-bit integer, which ends near 9.22e18. Larger
		// values stay floats.
		if (value == std::trunc(value) && std::fabs(value) < 9e18) {
			r_value = static_cast<std::int64_t>(value);
		}
	} else if (r_value.is_structured()) {
		for (json &element : r_value) {
			wholeNumbersAsIntegers(element);
		}
	}
}

json pair(float p_a, float p_b) { return json::array({tidy(p_a), tidy(p_b)}); }

// Lets a node add entries to the JSON object being built for it. field writes beside the common
// keys; state writes into a nested "state" object that the first such call creates, so a node
// without state has no such key.
class JsonStateWriter : public engine::StateWriter {
public:
	explicit JsonStateWriter(json &r_node) : node_(r_node) {}
	void field(std::string_view p_key, std::string_view p_value) override { node_[std::string(p_key)] = std::string(p_value); }
	void field(std::string_view p_key, double p_value) override { node_[std::string(p_key)] = tidy(p_value); }
	void state(std::string_view p_key, double p_value) override { node_["state"][std::string(p_key)] = tidy(p_value); }
	void state(std::string_view p_key, bool p_value) override { node_["state"][std::string(p_key)] = p_value; }
	void state(std::string_view p_key, std::string_view p_value) override {
		node_["state"][std::string(p_key)] = std::string(p_value);
	}

private:
	// Borrowed from describe, so the object must outlive the writer.
	json &node_;
};

json describe(engine::Node &p_node, const engine::Affine &p_parentWorld) {
	const engine::Affine world = p_parentWorld * p_node.nodeToParentTransform();
	const engine::Size content = p_node.getContentSize();
	// Taken in the node's own content space, (50, 20) for a content of 100 × 40; placing, scaling
	// and turning it are left to the transform.
	const engine::Vec2 centre = world.apply({content.width / 2, content.height / 2});
	const engine::Color3B color = p_node.getColor();
	// "size" counts the node's own scale but not its parents': 100 × 40 at scale 2 under a parent
	// at scale 0.5 is written as [200, 80].
	json node = {
			{"type", p_node.typeName()},
			{"name", p_node.getName()},
			{"tag", p_node.getTag()},
			{"visible", p_node.isVisible()},
			{"position", pair(p_node.getPositionX(), p_node.getPositionY())},
			{"world", pair(centre.x, centre.y)},
			{"size", pair(content.width * p_node.getScaleX(), content.height * p_node.getScaleY())},
			{"content", pair(content.width, content.height)},
			{"scale", pair(p_node.getScaleX(), p_node.getScaleY())},
			{"anchor", pair(p_node.getAnchorPoint().x, p_node.getAnchorPoint().y)},
			{"rotation", tidy(p_node.getRotation())},
			{"opacity", p_node.getOpacity()},
			{"color", json::array({color.r, color.g, color.b})},
			{"z", p_node.getZOrder()},
	};
	JsonStateWriter writer(node);
	// Comes after the common keys, so a node can replace one of them, but before "children", which
	// is set last.
	p_node.describe(writer);
	json children = json::array();
	// Hidden nodes are described too, with "visible" false, although findIn passes over them.
	for (const auto &child : p_node.getChildren()) {
		children.push_back(describe(*child, world));
	}
	node["children"] = std::move(children);
	return node;
}

// With exceptions turned off, a text that is not JSON comes back as discarded and is kept as a
// plain string, so it cannot stop the dump.
json parsedOrText(const std::string &p_text) {
	json value = json::parse(p_text, nullptr, false);
	return value.is_discarded() ? json(p_text) : value;
}

// Walks the subtree in drawing order and keeps the last match, which is the one on top. A hidden
// node rules out its whole subtree.
engine::Node *findIn(engine::Node &p_node, const std::string &p_name) {
	if (!p_node.isVisible()) {
		return nullptr;
	}
	engine::Node *found = nullptr;
	const auto &children = p_node.getChildren();
	size_t i = 0;
	// Children with a negative z are drawn behind their parent, so they come before it here and
	// the rest after it. A match at z -1 thus loses to a parent of the same name, and a match at z
	// 1 wins. Stopping at the first z of 0 or more relies on the children being sorted by z.
	for (; i < children.size() && children[i]->getZOrder() < 0; ++i) {
		if (engine::Node *match = findIn(*children[i], p_name)) found = match;
	}
	if (p_node.getName() == p_name) {
		found = &p_node;
	}
	for (; i < children.size(); ++i) {
		if (engine::Node *match = findIn(*children[i], p_name)) found = match;
	}
	return found;
}

} // namespace

namespace {

// Stage coordinates to window coordinates, so that "world" is where a node shows.
engine::Affine stageToWindow() {
	// A shift by the stage's origin, with no scaling.
	engine::Affine place = engine::Affine::identity();
	const engine::Vec2 origin = engine::SceneDirector::getInstance().getStageRect().origin;
	place.tx = origin.x;
	place.ty = origin.y;
	return place;
}

} // namespace

std::string dumpNode(engine::Node &p_node) {
	// describe applies the node's own transform itself, so it is given the parent's. A node
	// without a parent starts from the identity, as the scene does in dumpRunningScene.
	const engine::Affine onStage = p_node.getParent() ? p_node.getParent()->nodeToWorldTransform() : engine::Affine::identity();
	json node = describe(p_node, stageToWindow() * onStage);
	wholeNumbersAsIntegers(node);
	return node.dump(1, '\t');
}

std::string dumpRunningScene(int p_sceneNumber) {
	engine::SceneDirector &director = engine::SceneDirector::getInstance();
	const engine::Size visible = director.getVisibleSize();
	const engine::Size frame = director.getFrameSize();
	const engine::Rect stage = director.getStageRect();
	json dump = {
			{"visibleSize", pair(visible.width, visible.height)},
			{"frameSize", pair(frame.width, frame.height)},
			{"stage", {{"origin", pair(stage.origin.x, stage.origin.y)}, {"size", pair(stage.size.width, stage.size.height)}}},
			{"searchPaths", engine::FilePaths::getInstance().getSearchPaths()},
			{"sceneNumber", p_sceneNumber},
			{"ads", parsedOrText(engine::AdService::getInstance().stateJson())},
			{"audio", parsedOrText(engine::AudioPlayer::getInstance().stateJson())},
			{"transition", director.isTransitionRunning()},
	};
	engine::Scene *scene = director.getRunningScene();
	// The key is there even when no scene runs; it then holds null.
	dump["scene"] = scene ? describe(*scene, stageToWindow()) : json(nullptr);
	wholeNumbersAsIntegers(dump);
	return dump.dump(1, '\t') + "\n";
}

engine::Node *findTopmostVisibleNode(const std::string &p_name) {
	engine::Scene *scene = engine::SceneDirector::getInstance().getRunningScene();
	return scene ? findIn(*scene, p_name) : nullptr;
}

} // namespace zest
