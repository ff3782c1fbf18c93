// Builders keep plain pointers to the nodes they add: the parent holds the reference, so the
// node lives exactly as long as it stays a child.
#pragma once

#include "engine/node.h"

namespace zest {

// Adds p_node to p_parent and hands back the node.
template <typename T>
T *adopt(engine::Node &p_parent, const engine::RefPtr<T> &p_node) {
	p_parent.addChild(p_node);
	return p_node.get();
}

} // namespace zest
