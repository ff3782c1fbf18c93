// The automation dump: the running scene tree and the engine's recorded state as JSON.
// Field names and units are stable; checks outside the code read them. Numbers are rounded
// to a millionth, and whole ones are written as integers.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace zest {

// {"visibleSize" (the stage's size, which scenes lay out in), "frameSize" (the window's),
// "stage" ({"origin", "size"}: the stage in window coordinates), "searchPaths", "sceneNumber",
// "ads", "audio", "transition", "scene": NODE}. A node's "world" is its centre where it shows,
// in window coordinates (origin bottom-left); its "position" is in its parent's space.
std::string dumpRunningScene(int p_sceneNumber);
// One node and its subtree, as the "scene" field holds it.
std::string dumpNode(engine::Node &p_node);
// The topmost visible node named p_name in the running scene, in drawing order; null if none.
engine::Node *findTopmostVisibleNode(const std::string &p_name);

} // namespace zest
