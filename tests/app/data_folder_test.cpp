// The data folder as players meet it: one that a `sudo` run left to root, paths too long for the
// system, a lock file that is a link, a folder or read-only, a save the player may not read, and
// a save that is a link to elsewhere. The game either stops at once with one line naming the
// folder, or plays; either way it keeps every file that holds a season.
#include "game_dump.h"
#include "run_game.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zest::testing;

namespace {

class DataFolderTest : public GameRunTest {
protected:
	// p_path made under this test's folder so that its whole path is p_length bytes long.
	std::filesystem::path folderOfLength(const std::string &p_name, size_t p_length) const {
		std::filesystem::path path = folder / p_name;
		while (p_length - path.native().size() > 202) {
			path /= std::string(200, 'd');
		}
		path /= std::string(p_length - path.native().size() - 1, 'e');
		std::filesystem::create_directories(path);
		return path;
	}

	static void giveToNobody(const std::filesystem::path &p_path) {
		if (::chown(p_path.c_str(), 65534, 65534) != 0) {
			ADD_FAILURE() << "cannot give " << p_path << " to nobody";
		}
	}
};

const char *const kSeason = R"({"ExistingGame": {"type": "int", "value": 1}, "day": {"type": "int", "value": 12}})";

TEST_F(DataFolderTest, AFolderTheGameCannotKeepStopsItWithOneLineAndOneItCanIsPlayedWithEveryFileKept) {
	letOtherUsersRunTheGame();
	const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
	struct Case {
		const char *name;
		// Makes the data folder and returns it.
		std::function<std::filesystem::path()> prepare;
		bool asAnotherUser;
		int status;
		const char *message; // the one line, or "" for none
		// After the run: "" or what is wrong with what it left.
		std::function<std::string(const std::filesystem::path &)> left;
	};
	auto unchanged = [](const std::filesystem::path &p_file, const std::string &p_text) {
		return [=](const std::filesystem::path &) { return read(p_file) == p_text ? "" : p_file.string() + " changed; "; };
	};
	const std::filesystem::path outside = file("outside");
	const std::filesystem::path elsewhere = file("elsewhere");
	const Case cases[] = {
		{"a data folder of mode 000 that is root's",
				[&] {
					std::filesystem::create_directories(file("closed"));
					std::filesystem::permissions(file("closed"), std::filesystem::perms::none);
					return file("closed");
				},
				true, 1, "cannot lock the data directory", [](const std::filesystem::path &) { return std::string(); }},
		{"an empty data folder whose path is 4 KB long", [&] { return folderOfLength("long", 4090); }, false, 1,
				"File name too long", [](const std::filesystem::path &) { return std::string(); }},
		{"a damaged save whose moved-aside name would pass PATH_MAX",
				[&] {
					const std::filesystem::path data = folderOfLength("aside", 4075);
					write(data / "store.json", "{\"day\": ");
					return data;
				},
				false, 0, "cannot move it aside",
				[](const std::filesystem::path &p_data) {
					return read(p_data / "store.json") == "{\"day\": " ? "" : "the damaged save was written over; ";
				}},
		{"a save the player may not read",
				[&] {
					std::filesystem::create_directories(file("unreadable"));
					giveToNobody(file("unreadable"));
					write(file("unreadable/store.json"), kSeason);
					std::filesystem::permissions(file("unreadable/store.json"), std::filesystem::perms(0600));
					return file("unreadable");
				},
				true, 1, "it is kept untouched", unchanged(file("unreadable/store.json"), kSeason)},
		{"a store.lock that links to nowhere",
				[&] {
					std::filesystem::create_directories(file("link"));
					std::filesystem::create_directories(outside);
					std::filesystem::create_symlink(outside / "planted", file("link/store.lock"));
					return file("link");
				},
				false, 1, "symbolic link",
				[&](const std::filesystem::path &) {
					return std::filesystem::exists(outside / "planted") ? "the lock made a file outside the folder; " : "";
				}},
		{"a store.lock that is a folder",
				[&] {
					std::filesystem::create_directories(file("lockdir/store.lock"));
					return file("lockdir");
				},
				false, 1, "Is a directory", [](const std::filesystem::path &) { return std::string(); }},
		{"a store.lock the player may only read",
				[&] {
					std::filesystem::create_directories(file("readonly"));
					giveToNobody(file("readonly"));
					write(file("readonly/store.lock"), "");
					std::filesystem::permissions(file("readonly/store.lock"), std::filesystem::perms(0444));
					return file("readonly");
				},
				true, 0, "",
				[](const std::filesystem::path &p_data) {
					return read(p_data / "store.json").find("\"ExistingGame\"") != std::string::npos ? "" : "the day was not saved; ";
				}},
		{"a save that is a link to another folder",
				[&] {
					std::filesystem::create_directories(file("linked"));
					std::filesystem::create_directories(elsewhere);
					write(elsewhere / "season.json", kSeason);
					std::filesystem::create_symlink(elsewhere / "season.json", file("linked/store.json"));
					return file("linked");
				},
				false, 0, "",
				[&](const std::filesystem::path &p_data) {
					std::string problems;
					if (!std::filesystem::is_symlink(p_data / "store.json")) {
						problems += "the link was replaced by a file; ";
					}
					if (Json::parse(read(elsewhere / "season.json"))["day"]["value"] != 13) {
						problems += "the day's save did not reach the link's target; ";
					}
					return problems;
				}},
	};
	write(file("day.txt"), "scene game-continue\n"
						   "wait 66\n");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.asAnotherUser && ::geteuid() != 0) {
			std::printf("skipped %s: only root can run the game as another user here\n", c.name);
			continue;
		}
		const std::filesystem::path data = c.prepare();
		// A start that spins is ended, and fails, rather than waited for.
		const GameRun run = runWith("--headless --seed 2 --data-dir '" + data.string() + "' --script day.txt",
				std::string("timeout -k 5 60 ") + (c.asAnotherUser ? asNobody : ""));
		std::filesystem::permissions(data, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
		EXPECT_EQ(run.status, c.status) << run.errors.substr(0, 600);
		if (*c.message == '\0') {
			EXPECT_EQ(run.errors, "");
		} else {
			EXPECT_EQ(lineCount(run.errors), 1u) << run.errors.substr(0, 600);
			EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors.substr(0, 600);
			if (c.status == 1) {
				EXPECT_NE(run.errors.find(data.string()), std::string::npos) << "the line names the folder";
			}
		}
		EXPECT_EQ(c.left(data), "");
	}
}

} // namespace
