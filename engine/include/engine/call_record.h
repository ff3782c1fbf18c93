// CallRecord: the most recent calls a recorded service received (audio, ads), oldest first,
// for automation dumps. Older entries beyond the capacity are dropped and counted, so a long
// headless season cannot grow it without end. Owned by its service; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace engine {

class CallRecord {
public:
	explicit CallRecord(size_t p_capacity) : capacity_(p_capacity) {}

	void add(std::string p_entry) {
		if (entries_.size() >= capacity_) {
			entries_.pop_front();
			++dropped_;
		}
		entries_.push_back(std::move(p_entry));
	}
	const std::deque<std::string> &entries() const { return entries_; }
	uint64_t dropped() const { return dropped_; }
	void clear() {
		entries_.clear();
		dropped_ = 0;
	}

private:
	size_t capacity_;
	std::deque<std::string> entries_;
	uint64_t dropped_ = 0;
};

} // namespace engine
