// The season's result as the end-of-season and high-score screens show it: the letter rank, the
// result and score texts, and the table of the three best results. Plain functions of cents.
#pragma once

#include <array>
#include <string>

namespace zest {

// "PERFECT" from $5000.00, then "A" to "E" in bands of $1000.00 ($500.00 for "E"), "F" below.
const char *rankText(int p_cents);
// "You made $9.50." (a negative result reads "You made -$9.50.").
std::string resultText(int p_cents);
// Line p_place of the high scores: "1.  $3000.00", or "1.  -------" for an empty place (0).
std::string scoreLineText(int p_place, int p_cents);

// A stored result as play could have left it: a result below 1 never enters the table, so a
// stored one below 0 is an empty place (0) too.
int heldHighScore(int p_stored);

// The three best results, best first; 0 marks an empty place.
struct HighScores {
	std::array<int, 3> scores{};
	// The place the new result took (1-3), or 0 when it entered nowhere. Places from it down
	// changed; the ones above did not.
	int placed = 0;
};
// Enters p_result: it goes above the first stored result it beats strictly, pushing the rest down
// and the third out. A result of 0 or less never enters. Stored results are held first.
HighScores enterHighScore(std::array<int, 3> p_stored, int p_result);

} // namespace zest
