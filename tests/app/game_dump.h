// Reading what a scripted run wrote: a dump of the scene tree (nodes found by name) and the store.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zest::testing {

using Json = nlohmann::json;

class Dump {
public:
	explicit Dump(const std::string &p_text) : root(Json::parse(p_text)) {}

	static Dump fromFile(const std::string &p_path) {
		std::ifstream in(p_path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return Dump(text.str());
	}

	// The first node named p_name, depth first in child order; a null JSON value (and a test
	// failure) when there is none.
	const Json &node(const std::string &p_name) const {
		if (const Json *found = find(root["scene"], p_name)) {
			return *found;
		}
		ADD_FAILURE() << "no node named '" << p_name << "' in the dump";
		static const Json none;
		return none;
	}
	bool has(const std::string &p_name) const { return find(root["scene"], p_name) != nullptr; }
	// Every node named p_name, in the same order.
	std::vector<const Json *> nodes(const std::string &p_name) const {
		std::vector<const Json *> found;
		collect(root["scene"], p_name, found);
		return found;
	}
	// The screen object: the scene's first child, and its named members.
	const Json &screen() const { return root["scene"]["children"][0]; }
	const Json &state() const { return screen()["state"]; }
	// A member as a number (true and false read 1 and 0).
	double number(const std::string &p_key) const {
		const Json &value = state().at(p_key);
		return value.is_boolean() ? double(value.get<bool>()) : value.get<double>();
	}
	int sceneNumber() const { return root["sceneNumber"].get<int>(); }

	Json root;

private:
	static const Json *find(const Json &p_node, const std::string &p_name) {
		if (!p_node.is_object()) {
			return nullptr;
		}
		if (p_node.value("name", "") == p_name) {
			return &p_node;
		}
		for (const Json &child : p_node["children"]) {
			if (const Json *found = find(child, p_name)) {
				return found;
			}
		}
		return nullptr;
	}
	static void collect(const Json &p_node, const std::string &p_name, std::vector<const Json *> &r_found) {
		if (!p_node.is_object()) {
			return;
		}
		if (p_node.value("name", "") == p_name) {
			r_found.push_back(&p_node);
		}
		for (const Json &child : p_node["children"]) {
			collect(child, p_name, r_found);
		}
	}
};

inline double x(const Json &p_pair) { return p_pair[0].get<double>(); }
inline double y(const Json &p_pair) { return p_pair[1].get<double>(); }

} // namespace zest::testing
