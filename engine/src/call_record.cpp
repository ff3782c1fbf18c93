/*
 * Keeps the latest short text entries in a fixed ring of slots, overwriting the oldest when full
 * and counting those lost. add picks a slot and returns an Entry through which further pieces are
 * appended in place; only entries() builds strings.
 */
#include "engine/call_record.h"

#include "engine/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace engine {

// At least one slot, since the index arithmetic divides by the capacity.
CallRecord::CallRecord(size_t p_capacity)
	: slots_(new Slot[std::max<size_t>(1, p_capacity)]), capacity_(std::max<size_t>(1, p_capacity)) {}

CallRecord::Entry CallRecord::add(std::string_view p_text) {
	size_t index;
	if (count_ == capacity_) {
		// With capacity 3 and first_ at 2, the new text takes slot 2 and first_ wraps to 0, now
		// the oldest. An Entry still kept for slot 2 would write into the new text.
		index = first_;
		first_ = (first_ + 1) % capacity_;
		++dropped_;
	} else {
		index = (first_ + count_) % capacity_;
		++count_;
	}
	Slot &slot = slots_[index];
	slot.length = 0;
	slot.cut = false;
	Entry entry(slot);
	entry.append(p_text);
	return entry;
}

CallRecord::Entry &CallRecord::Entry::append(std::string_view p_text) {
	// Once cut, an entry takes nothing more, or a later short piece would follow the gap as if
	// nothing were lost.
	if (slot_.cut) {
		return *this;
	}
	size_t length = p_text.size();
	const size_t room = maxEntryLength - slot_.length;
	if (length > room) {
		// Cut before the sequence that does not fit whole, so the entry stays readable text.
		length = room;
		// p_text[length] is the first byte left out; a UTF-8 continuation byte there means a
		// character is split. With room for 2 bytes, "a€" (1 + 3 bytes) steps back to 1 and keeps
		// "a".
		while (length > 0 && (static_cast<unsigned char>(p_text[length]) & 0xC0) == 0x80) {
			--length;
		}
		slot_.cut = true;
	}
	std::memcpy(slot_.text + slot_.length, p_text.data(), length);
	slot_.length = uint8_t(slot_.length + length);
	return *this;
}

CallRecord::Entry &CallRecord::Entry::append(int p_number) {
	char buffer[16];
	const auto result = std::to_chars(buffer, buffer + sizeof(buffer), p_number);
	return append(std::string_view(buffer, size_t(result.ptr - buffer)));
}

CallRecord::Entry &CallRecord::Entry::append(float p_number) {
	char buffer[kFloatTextSize];
	return append(shortestText(p_number, buffer));
}

std::vector<std::string> CallRecord::entries() const {
	std::vector<std::string> copy;
	copy.reserve(count_);
	for (size_t i = 0; i < count_; ++i) {
		const Slot &slot = slots_[(first_ + i) % capacity_];
		copy.emplace_back(slot.text, slot.length);
	}
	return copy;
}

void CallRecord::clear() {
	first_ = 0;
	count_ = 0;
	dropped_ = 0;
}

} // namespace engine
