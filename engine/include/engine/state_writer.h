// StateWriter: what a node adds to its entry in an automation dump. Nodes write the fields
// of their kind (a label its text, a bar its percent); scene objects write their named
// members under "state". The writer is only valid during the describe() call.
#pragma once

#include <string_view>

namespace engine {

class StateWriter {
public:
	virtual ~StateWriter() = default;
	// Top-level fields of the node's entry ("text", "image", "percent", ...).
	virtual void field(std::string_view p_key, std::string_view p_value) = 0;
	virtual void field(std::string_view p_key, double p_value) = 0;
	// Members of the scene object, written under "state".
	virtual void state(std::string_view p_key, double p_value) = 0;
	virtual void state(std::string_view p_key, bool p_value) = 0;
	virtual void state(std::string_view p_key, std::string_view p_value) = 0;
	void state(std::string_view p_key, int p_value) { state(p_key, double(p_value)); }
	void state(std::string_view p_key, float p_value) { state(p_key, double(p_value)); }
	void state(std::string_view p_key, const char *p_value) { state(p_key, std::string_view(p_value)); }
};

} // namespace engine
