// The automation dump: the running scene tree and the engine's recorded state as JSON.
// Field names and units are stable; checks outside the code read them. Numbers are rounded
// to a millionth, and whole ones are written as integers.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace zest {

// {"visibleSize", "searchPaths", "sceneNumber", "ads", "audio", "transition", "scene": NODE}
std::string dumpRunningScene(int p_sceneNumber);
// One node and its subtree, as the "scene" field holds it.
std::string dumpNode(engine::Node &p_node);
// The topmost visible node named p_name in the running scene, in drawing order; null if none.
engine::Node *findTopmostVisibleNode(const std::string &p_name);

} // namespace zest
