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
}

void Scheduler::remove(Node *p_node) {
	p_node->ticking_ = false;
	std::erase(ticking_, p_node);
}

void Scheduler::tick(float p_dt) {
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

	// Nodes with nothing left to do leave the list until they get something again.
	for (const auto &node : snapshot_) {
		if (node->ticking_ && !node->needsTicks()) {
			remove(node.get());
		}
	}
	snapshot_.clear();
}

} // namespace engine
