/*
 * Checks CallRecord, a bounded list of text entries, by building entries from parts and reading
 * them back. A call to add starts an entry and the appends chained on it extend it; entries lists
 * what is kept, oldest first, and dropped counts what was pushed out. The tests cover the text of
 * numbers, the length limit and adding without allocation.
 */
#include "engine/call_record.h"

#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using engine::CallRecord;

namespace {

TEST(CallRecordTest, EntriesAreWrittenFromPartsAndTheOldestGoWhenFull) {
	CallRecord record(3);
	record.add("setEffectsVolume ").append(0.25f);
	record.add("showBanner ").append(-12);
	record.add("playEffect ").append("Chime.wav").append(" pan=").append(-0.3f).append(" gain=").append(float(1.0 / 3.0));
	EXPECT_EQ(record.entries(), (std::vector<std::string>{"setEffectsVolume 0.25", "showBanner -12",
			"playEffect Chime.wav pan=-0.3 gain=0.33333334"}));
	record.add("stop");
	record.add("pitch=").append(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(record.entries(), (std::vector<std::string>{"playEffect Chime.wav pan=-0.3 gain=0.33333334", "stop", "pitch=nan"}));
	// Five entries went into three places, so the first two were pushed out.
	EXPECT_EQ(record.dropped(), 2u);
	record.clear();
	EXPECT_TRUE(record.entries().empty());
	EXPECT_EQ(record.dropped(), 0u);
}

TEST(CallRecordTest, ALongEntryIsCutBeforeTheSequenceThatDoesNotFit) {
	CallRecord record(2);
	// "é" is two bytes; the cut falls inside the last one, which is left out whole.
	const std::string name = std::string(CallRecord::maxEntryLength - 12, 'a') + "\xC3\xA9\xC3\xA9.wav";
	// The prefix takes 11 bytes and the a's maxEntryLength - 12, which leaves one byte, too few
	// for a two-byte é: the entry ends one short of the limit.
	record.add("playEffect ").append(name).append(" loop");
	const std::string kept = record.entries()[0];
	EXPECT_EQ(kept, "playEffect " + std::string(CallRecord::maxEntryLength - 12, 'a'));
	EXPECT_LE(kept.size(), CallRecord::maxEntryLength);
	// Parts after a cut are left out, so the entry never reads as a different call.
	record.add(std::string(CallRecord::maxEntryLength, 'b')).append(7);
	EXPECT_EQ(record.entries()[1], std::string(CallRecord::maxEntryLength, 'b'));
}

TEST(CallRecordTest, AddingAllocatesNothing) {
	CallRecord record(4);
	const std::string longName(300, 'x');
	zest::testing::startCountingAllocations();
	for (int i = 0; i < 50; ++i) {
		record.add("playEffect ").append(longName).append(" gain=").append(0.5f);
		record.add("showBanner ").append(i);
	}
	EXPECT_EQ(zest::testing::stopCountingAllocations(), 0);
	// 100 entries into four places leave 96 dropped.
	EXPECT_EQ(record.dropped(), 96u);
}

} // namespace
