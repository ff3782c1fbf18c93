#include "engine/scheduler.h"

#include "engine/node.h"

#include <algorithm>

namespace engine {

Scheduler &Scheduler::instance() {
	static Scheduler scheduler;
	return scheduler;
}

void Scheduler::add(Node *p_node) {
	p_node->ticking_ = true;
	ticking_.push_back(p_node);
	if (!inTick_) {
		reserveSnapshot();
	}
}

// The tick's snapshot grows with the list, when the list grows (where a node is made or given
// work, or at the end of that tick), not in a later tick that ticks one node more than any before.
void Scheduler::reserveSnapshot() {
	if (snapshot_.capacity() < ticking_.capacity()) {
		snapshot_.reserve(ticking_.capacity());
	}
}

void Scheduler::remove(Node *p_node) {
	p_node->ticking_ = false;
	std::erase(ticking_, p_node);
}

void Scheduler::tick(float p_dt) {
	inTick_ = true;
	snapshot_.clear();
	for (Node *node : ticking_) {
		snapshot_.emplace_back(node);
	}

	++stepSerial_;
	steppingActions_ = true;
	for (const auto &node : snapshot_) {
		if (node->ticking_ && !node->paused_ && !node->actions_.empty()) {
			node->stepActions(p_dt, stepSerial_);
		}
	}
	steppingActions_ = false;

	for (const auto &node : snapshot_) {
		if (node->ticking_ && !node->paused_ && node->updateScheduled_) {
			node->update(p_dt);
		}
	}

	// Nodes with nothing left to do leave the list until they get something again, in one
	// sweep (a node is in the list exactly while it is marked ticking).
	bool anyLeaves = false;
	for (const auto &node : snapshot_) {
		if (node->ticking_ && !node->needsTicks()) {
			node->ticking_ = false;
			anyLeaves = true;
		}
	}
	if (anyLeaves) {
		std::erase_if(ticking_, [](const Node *p_node) { return !p_node->ticking_; });
	}
	snapshot_.clear();
	inTick_ = false;
	reserveSnapshot();
}

} // namespace engine
