// Scheduler: steps the actions and per-frame updates of every running node, once a frame.
// Each frame it first steps all actions, then runs all per-frame updates, in the order in
// which the nodes started ticking. The list is snapshotted (with references held) before
// each pass, so call-backs may add, remove or destroy nodes freely; nodes that start
// ticking during a pass begin with the next frame. Owned by the process; main thread only.
#pragma once

#include "engine/ref.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
	static Scheduler &instance();

	// One frame: all actions, then all per-frame updates. p_dt in seconds.
	void tick(float p_dt);
	// True while actions are being stepped; actions run now start with the next frame.
	bool isSteppingActions() const { return steppingActions_; }
	uint64_t stepSerial() const { return stepSerial_; }
	size_t tickingCount() const { return ticking_.size(); }

private:
	friend class Node;
	void add(Node *p_node);
	void remove(Node *p_node);
	void reserveSnapshot();

	std::vector<Node *> ticking_;
	std::vector<RefPtr<Node>> snapshot_;
	uint64_t stepSerial_ = 0;
	bool steppingActions_ = false;
	bool inTick_ = false;
};

} // namespace engine
