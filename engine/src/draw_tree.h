// Draws a node and its subtree: hidden subtrees are skipped, children with z < 0 come
// before their parent, the rest after it, in order of z and then of insertion.
#pragma once

namespace engine {

class Node;
class RenderContext;
struct Affine;

void drawTree(RenderContext &p_context, Node &p_root);
void drawTree(RenderContext &p_context, Node &p_node, const Affine &p_parentWorld);

} // namespace engine
