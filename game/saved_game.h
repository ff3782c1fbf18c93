// The season's save: one row a member of GameState, in the order a day's end writes them, with
// the key (the member's own name), the type it is stored as and what play keeps it within. The
// save, the load, the automation dump and the tests all walk this one table, so a member added
// here is saved, loaded, dumped and checked, and one left out is none of them.
//
// Beside these rows the day's save writes the 15 lemons (by their buttons' names, between the two
// halves), the day's closing figures (season_history.h) and, last, "ExistingGame" 1.
#pragma once

#include "engine/key_value_store.h"
#include "engine/state_writer.h"
#include "game_state.h"
#include "rules.h"

#include <climits>
#include <functional>
#include <string_view>
#include <variant>

namespace zest {

using SavedMember = std::variant<int GameState::*, bool GameState::*, float GameState::*>;

struct SavedKey {
	const char *key;
	engine::ValueType type;
	SavedMember member;
	// A stored number is truncated toward zero and held to these (both included), then taken down
	// to a whole step above limits.low: a store play wrote loads as it was.
	Limits limits{0, INT_MAX};
	int step = 1;
	// A stored value that is no number (NaN, an infinity) reads as the new game's value, or, for
	// the day's weather, as a new draw.
	bool drawnWhenNoNumber = false;
	// The save flushes what it has written after this row, before the lemons and the rest.
	bool endsFirstHalf = false;
};

inline constexpr Limits kCountLimits{0, INT_MAX}; // stock, taps and days of advertising

inline constexpr SavedKey kSavedKeys[] = {
		{"moneyCents", engine::ValueType::Double, &GameState::moneyCents, kCountLimits},
		{"numLemons", engine::ValueType::Int, &GameState::numLemons, kCountLimits},
		{"numIce", engine::ValueType::Int, &GameState::numIce, kCountLimits},
		{"numSugar", engine::ValueType::Int, &GameState::numSugar, kCountLimits},
		{"numCups", engine::ValueType::Int, &GameState::numCups, kCountLimits},
		{.key = "temperature", .type = engine::ValueType::Int, .member = &GameState::temperature,
				.limits = kTemperatureLimits, .drawnWhenNoNumber = true},
		{"recipeLemon", engine::ValueType::Int, &GameState::recipeLemon, kRecipeLemonLimits},
		{"recipeSugar", engine::ValueType::Int, &GameState::recipeSugar, kRecipeSugarLimits},
		{"recipeIce", engine::ValueType::Int, &GameState::recipeIce, kRecipeIceLimits},
		{.key = "price", .type = engine::ValueType::Int, .member = &GameState::price, .limits = kPriceLimits,
				.step = kPriceStep},
		// The jar's recipe is 0 until the first jar is made, then a copy of the recipe.
		{"currentRecipeLemon", engine::ValueType::Int, &GameState::currentRecipeLemon, {0, kRecipeLemonLimits.high}},
		{"currentRecipeIce", engine::ValueType::Int, &GameState::currentRecipeIce, {0, kRecipeIceLimits.high}},
		{"currentRecipeSugar", engine::ValueType::Int, &GameState::currentRecipeSugar, {0, kRecipeSugarLimits.high}},
		{"day", engine::ValueType::Int, &GameState::day, {1, kSeasonDays}},
		{"isTree1Purchased", engine::ValueType::Bool, &GameState::isTree1Purchased},
		{"isTree2Purchased", engine::ValueType::Bool, &GameState::isTree2Purchased},
		{.key = "isTree3Purchased", .type = engine::ValueType::Bool, .member = &GameState::isTree3Purchased,
				.endsFirstHalf = true},
		{"numberOfIceHitsLeft", engine::ValueType::Int, &GameState::numberOfIceHitsLeft, kCountLimits},
		{"daysOfAd1", engine::ValueType::Int, &GameState::daysOfAd1, kCountLimits},
		{"daysOfAd2", engine::ValueType::Int, &GameState::daysOfAd2, kCountLimits},
		{"daysOfAd3", engine::ValueType::Int, &GameState::daysOfAd3, kCountLimits},
		// Whole points, saved as an integer.
		{"reputation", engine::ValueType::Int, &GameState::reputation, {0, int(kMaxReputation)}},
		{"lemonadeCounter", engine::ValueType::Float, &GameState::lemonadeCounter, {0, kJarServings}},
};

// The key p_key of the table, checked while compiling: a key it does not hold does not compile.
consteval const char *savedKey(std::string_view p_key) {
	for (const SavedKey &row : kSavedKeys) {
		if (p_key == row.key) {
			return row.key;
		}
	}
	throw "no saved key of this name";
}

// 1 while a season can be continued: written last by each day's save, 0 when the season ends.
inline constexpr const char *kExistingGameKey = "ExistingGame";

// The season p_store holds, each row read as its rule says; p_draw gives a temperature when the
// stored one is no number.
GameState readSavedGame(const engine::KeyValueStore &p_store, const std::function<int()> &p_draw);
// Writes p_row of p_state with the row's type.
void writeSavedKey(engine::KeyValueStore &r_store, const SavedKey &p_row, const GameState &p_state);
// Every row of p_state under its key, for automation dumps.
void describeSavedGame(engine::StateWriter &p_writer, const GameState &p_state);

} // namespace zest
