// CallRecord: the most recent calls a recorded service received (audio, ads), oldest first,
// for automation dumps. Older entries beyond the capacity are dropped and counted, so a long
// headless season cannot grow it without end. Recording happens in steady frames (a sale plays
// a sound), so the record is a ring of fixed-size entries made once with the record, and an
// entry is written from parts in place: adding allocates nothing. An entry longer than
// maxEntryLength bytes is cut there (before a whole UTF-8 sequence). Owned by its service;
// main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CallRecord {
	struct Slot {
		uint8_t length = 0;
		bool cut = false; // once a part was cut, later parts are left out too
		char text[120];
	};

public:
	static constexpr size_t maxEntryLength = sizeof(Slot::text);

	// The newest entry, open for more parts; valid until the next add() or clear().
	class Entry {
	public:
		Entry &append(std::string_view p_text);
		Entry &append(int p_number);
		// The shortest text that reads back as the same float: "0.3", "nan", "-inf".
		Entry &append(float p_number);

	private:
		friend class CallRecord;
		explicit Entry(Slot &p_slot) : slot_(p_slot) {}
		Slot &slot_;
	};

	// At least one entry is kept.
	explicit CallRecord(size_t p_capacity);

	// Starts a new entry with p_text, dropping the oldest one when the record is full.
	Entry add(std::string_view p_text);
	// A copy of the entries, oldest first (for dumps: this one allocates).
	std::vector<std::string> entries() const;
	size_t size() const { return count_; }
	uint64_t dropped() const { return dropped_; }
	void clear();

private:
	std::unique_ptr<Slot[]> slots_;
	size_t capacity_;
	size_t first_ = 0; // the oldest entry's slot
	size_t count_ = 0;
	uint64_t dropped_ = 0;
};

} // namespace engine
