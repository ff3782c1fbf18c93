// The season day by day: each day's closing money and reputation, kept in the store under
// "dayMoneyN" and "dayReputationN" (integers; N = 1-30, money in cents, reputation truncated
// like "reputation"), for the chart at the end of the season. A day's figures are written when
// it closes, in the same save as the rest of the season. The end of day 1 marks days 2-30 as not
// played (-1), so figures left by an earlier season never show in this one.
#pragma once

#include "game_state.h"

#include <array>
#include <optional>
#include <string>

namespace zest {

std::string dayMoneyKey(int p_day);
std::string dayReputationKey(int p_day);

// Writes the figures of p_day (1-30) as it closes; nothing for a day outside the season.
void recordClosingDay(int p_day, int p_moneyCents, float p_reputation);

// Each day's closing figures, day 1 first; empty for a day not played or not recorded.
struct SeasonHistory {
	std::array<std::optional<int>, kSeasonDays> money;
	std::array<std::optional<int>, kSeasonDays> reputation;
};
SeasonHistory readSeasonHistory();

} // namespace zest
