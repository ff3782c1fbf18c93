/*
 * Turns cents into ranks, texts and the updated table of best results, without touching the store.
 */
#include "results.h"

#include "game/money_format.h"

#include <algorithm>

namespace zest {

const char *rankText(int p_cents) {
	// Tested from the top down, so the first limit reached decides: 299999 is still a "C".
	if (p_cents >= 500000) return "PERFECT";
	if (p_cents >= 400000) return "A";
	if (p_cents >= 300000) return "B";
	if (p_cents >= 200000) return "C";
	if (p_cents >= 100000) return "D";
	if (p_cents >= 50000) return "E";
	return "F";
}

std::string resultText(int p_cents) { return "You made " + formatMoney(p_cents) + "."; }

std::string scoreLineText(int p_place, int p_cents) {
	return std::to_string(p_place) + ".  " + (p_cents == 0 ? std::string("-------") : formatMoney(p_cents));
}

int heldHighScore(int p_stored) { return std::max(p_stored, 0); }

HighScores enterHighScore(std::array<int, 3> p_stored, int p_result) {
	for (int &stored : p_stored) {
		stored = heldHighScore(stored);
	}
	HighScores table{p_stored, 0};
	auto [h1, h2, h3] = p_stored;
	// Ties go below: 2000 entered into 3000, 2000, 1000 takes third place, giving 3000, 2000,
	// 2000.
	if (p_result > h1) {
		table.scores = {p_result, h1, h2};
		table.placed = 1;
	} else if (p_result > h2) {
		table.scores = {h1, p_result, h2};
		table.placed = 2;
	} else if (p_result > h3) {
		table.scores = {h1, h2, p_result};
		table.placed = 3;
	}
	return table;
}

} // namespace zest
