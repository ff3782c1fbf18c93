// Where the nodes of a dump lie on screen: each node's box in screen points (origin
// bottom-left), from its centre, its displayed size, and the scales and turns of its ancestors,
// which a dump's "size" leaves out.
#pragma once

#include "game_dump.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace zest::testing {

struct Box {
	double left = 0, bottom = 0, right = 0, top = 0;

	double width() const { return right - left; }
	double height() const { return top - bottom; }
	bool contains(double p_x, double p_y) const { return p_x >= left && p_x <= right && p_y >= bottom && p_y <= top; }
	// Whether this box lies within p_outer, to p_slack points.
	bool within(const Box &p_outer, double p_slack) const {
		return left >= p_outer.left - p_slack && right <= p_outer.right + p_slack && bottom >= p_outer.bottom - p_slack &&
				top <= p_outer.top + p_slack;
	}
	Box grown(double p_by) const { return {left - p_by, bottom - p_by, right + p_by, top + p_by}; }
};

inline std::string describe(const Box &p_box) {
	return "[" + std::to_string(p_box.left) + ", " + std::to_string(p_box.bottom) + " .. " + std::to_string(p_box.right) +
			", " + std::to_string(p_box.top) + "]";
}

// How a node's ancestors place it: their scales multiplied, their turns added, all of them shown.
struct Placement {
	double scaleX = 1, scaleY = 1;
	double rotation = 0; // degrees, clockwise
	bool shown = true;   // the node and every ancestor visible
};

inline Box boxOf(const Json &p_node, const Placement &p_parent) {
	const double w = x(p_node["size"]) * p_parent.scaleX;
	const double h = y(p_node["size"]) * p_parent.scaleY;
	const double turn = (p_node["rotation"].get<double>() + p_parent.rotation) * std::numbers::pi / 180;
	const double halfW = (std::abs(w * std::cos(turn)) + std::abs(h * std::sin(turn))) / 2;
	const double halfH = (std::abs(w * std::sin(turn)) + std::abs(h * std::cos(turn))) / 2;
	const double cx = x(p_node["world"]);
	const double cy = y(p_node["world"]);
	return {cx - halfW, cy - halfH, cx + halfW, cy + halfH};
}

// The placement p_node gives its children: its own scale and turn on top of its parent's.
inline Placement placementBelow(const Json &p_node, const Placement &p_parent) {
	Placement mine = p_parent;
	mine.scaleX *= std::abs(x(p_node["scale"]));
	mine.scaleY *= std::abs(y(p_node["scale"]));
	mine.rotation += p_node["rotation"].get<double>();
	mine.shown = p_parent.shown && p_node["visible"].get<bool>();
	return mine;
}

// Calls p_visit with every node below p_node (p_node included), its placement by its ancestors
// and its box. A node's own scale and turn apply to its children (scales are taken as positive).
inline void forEachNode(const Json &p_node, const std::function<void(const Json &, const Placement &, const Box &)> &p_visit,
		Placement p_parent = {}) {
	p_visit(p_node, p_parent, boxOf(p_node, p_parent));
	const Placement mine = placementBelow(p_node, p_parent);
	for (const Json &child : p_node["children"]) {
		forEachNode(child, p_visit, mine);
	}
}

// The first node named p_name below p_node, with its placement; null when there is none.
inline const Json *findPlaced(const Json &p_node, const std::string &p_name, Placement *r_placement) {
	const Json *found = nullptr;
	forEachNode(p_node, [&](const Json &p_candidate, const Placement &p_placement, const Box &) {
		if (!found && p_candidate.value("name", "") == p_name) {
			found = &p_candidate;
			*r_placement = p_placement;
		}
	});
	return found;
}

inline Box stageOf(const Dump &p_dump) {
	const Json &stage = p_dump.root["stage"];
	const double left = x(stage["origin"]);
	const double bottom = y(stage["origin"]);
	return {left, bottom, left + x(stage["size"]), bottom + y(stage["size"])};
}

inline std::string nameOf(const Json &p_node) {
	const std::string name = p_node.value("name", "");
	return name.empty() ? p_node["type"].get<std::string>() + " \"" + p_node.value("text", p_node.value("image", "")) + "\""
						: name;
}

// Whether the point lies on p_node's own turned rectangle (not the box around it).
inline bool covers(const Json &p_node, const Placement &p_parent, double p_x, double p_y) {
	const double w = x(p_node["size"]) * p_parent.scaleX;
	const double h = y(p_node["size"]) * p_parent.scaleY;
	// The node is turned clockwise on screen: turning the point back is anticlockwise.
	const double turn = (p_node["rotation"].get<double>() + p_parent.rotation) * std::numbers::pi / 180;
	const double dx = p_x - x(p_node["world"]);
	const double dy = p_y - y(p_node["world"]);
	const double along = dx * std::cos(turn) - dy * std::sin(turn);
	const double across = dx * std::sin(turn) + dy * std::cos(turn);
	return std::abs(along) <= w / 2 && std::abs(across) <= h / 2;
}

struct Placed {
	const Json *node;
	Placement placement;
	Box box;
	bool shown() const { return placement.shown && (*node)["visible"].get<bool>(); }
	std::string name() const { return node->value("name", ""); }
};

// Every node below p_node (p_node included) in the order the screen draws them: a node's children
// of negative z before it, the others after it, each list in its own order.
inline void inDrawingOrder(const Json &p_node, std::vector<Placed> &r_out, Placement p_parent = {}) {
	const Placement mine = placementBelow(p_node, p_parent);
	for (const Json &child : p_node["children"]) {
		if (child["z"].get<int>() < 0) {
			inDrawingOrder(child, r_out, mine);
		}
	}
	r_out.push_back({&p_node, p_parent, boxOf(p_node, p_parent)});
	for (const Json &child : p_node["children"]) {
		if (child["z"].get<int>() >= 0) {
			inDrawingOrder(child, r_out, mine);
		}
	}
}

} // namespace zest::testing
