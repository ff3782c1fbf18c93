// A disk that fails under the game, full or read-only: the day ends and the game plays on, one line
// says what failed, the last good save stays as it was, and the day is saved once writing works.
#include "game_fixture.h"

#include "support/recording_file_system.h"

#include <fstream>
#include <sstream>
#include <thread>

using namespace zest;
using namespace zest::testing;

namespace {

class FailingDiskTest : public GameFixture {
protected:
	std::string saved() const {
		std::ifstream in(dataFolder() / "store.json", std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}
	void playToTheDaysEnd(GameScene &p_game) {
		for (int frame = 0; frame < 60 * 90 && !p_game.isDayOver; ++frame) {
			frames(1);
		}
		ASSERT_TRUE(p_game.isDayOver);
	}
};

TEST_F(FailingDiskTest, AFullOrReadOnlyDiskKeepsTheLastSaveAndTheDayIsSavedWhenItWorksAgain) {
	struct Case {
		const char *disk;
		const char *operation;
		int error;
	};
	for (const Case &c : {Case{"full", "write", ENOSPC}, Case{"read-only", "open", EROFS}}) {
		SCOPED_TRACE(c.disk);
		warnings.clear();
		// The process-wide store keeps using the disk it was opened on (its directory lock closes
		// through it at exit), so the disk must outlive it: made once, never destroyed.
		static auto *failing = new engine::testing::RecordingFileSystem();
		engine::testing::RecordingFileSystem &disk = *failing;
		disk.stopFailing();
		store().setFileSystem(&disk);
		store().open(dataFolder());
		store().clear();
		store().setInteger("ExistingGame", 1);
		store().setInteger("day", 3);
		store().setDouble("moneyCents", 4000);
		store().flush();
		const std::string lastGood = saved();
		ASSERT_NE(lastGood.find("\"day\""), std::string::npos);

		GameScene *game = startGame(false);
		ASSERT_TRUE(game);
		disk.fail(c.operation, c.error, "store.json.tmp");
		playToTheDaysEnd(*game);
		frames(60);
		EXPECT_EQ(game->state.day, 4);
		EXPECT_EQ(saved(), lastGood) << "the last good save is untouched";
		EXPECT_EQ(warnings.size(), 1u) << "one line for the failing disk";
		if (!warnings.empty()) {
			EXPECT_NE(warnings[0].find("store"), std::string::npos) << warnings[0];
		}

		// The game plays on into the next day.
		game->buttonCallback(game->continueButton, engine::TouchPhase::Ended);
		frames(60 * 20);
		EXPECT_FALSE(game->isDayOver);
		EXPECT_GT(game->dayTimer, 19);

		// The disk works again: the next attempt, about a second later, writes the whole day.
		disk.stopFailing();
		std::this_thread::sleep_for(std::chrono::milliseconds(1200));
		frames(2);
		const std::string after = saved();
		EXPECT_NE(after, lastGood);
		EXPECT_NE(after.find("\"value\": 4"), std::string::npos) << after.substr(0, 400);
		EXPECT_EQ(store().getInteger("day"), 4);
		EXPECT_EQ(warnings.size(), 1u) << "no more lines once it works";
		director().reset();
	}
	expectWarnings = true;
}

} // namespace
