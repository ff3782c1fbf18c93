// GameScene: loading a season from the store and saving it at the end of a day.
#include "engine/key_value_store.h"
#include "game_scene.h"
#include "saved_game.h"
#include "ui/button_names.h"

namespace zest {

using namespace engine;

void GameScene::loadVariables(bool p_newGame) {
	if (p_newGame) {
		state = newGameState(pickTemp());
		savedLemons.clear();
		return;
	}
	state = readSavedGame(KeyValueStore::getInstance(), [this] { return pickTemp(); });
	savedLemons = getLemons();
}

std::vector<bool> GameScene::getLemons() {
	const KeyValueStore &store = KeyValueStore::getInstance();
	std::vector<bool> lemons;
	for (const char *key : buttons::kLemons) {
		lemons.push_back(store.getBool(key));
	}
	return lemons;
}

void GameScene::saveLemons() {
	KeyValueStore &store = KeyValueStore::getInstance();
	for (size_t i = 0; i < lemonButtons.size(); ++i) {
		store.setBool(buttons::kLemons[i], lemonButtons[i]->isVisible());
	}
}

void GameScene::saveEverything() {
	KeyValueStore &store = KeyValueStore::getInstance();
	for (const SavedKey &row : kSavedKeys) {
		writeSavedKey(store, row, state);
		if (row.endsFirstHalf) {
			// The save comes in two halves, as it always has. A day ends inside a frame, so the
			// store writes both at the frame's end, as one file; the kill test holds the save to
			// that: the day (first half) and the days of flyers (second half) always move together
			// in it, and a save torn between the halves would show.
			store.flush();
			saveLemons();
		}
	}
	store.setInteger(kExistingGameKey, 1);
	store.flush();
}

} // namespace zest
