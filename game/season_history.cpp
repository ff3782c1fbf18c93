#include "season_history.h"

#include "engine/key_value_store.h"
#include "rules.h"

#include <algorithm>
#include <cmath>

namespace zest {

using namespace engine;

namespace {

constexpr int kNotPlayed = -1;

// A stored figure as play could have written it: a whole number 0 or more; anything else (a key
// never written, the mark of a day not played, a hostile value) is no figure.
std::optional<int> figure(const KeyValueStore &p_store, const std::string &p_key, double p_highest) {
	if (!p_store.typeOf(p_key)) {
		return std::nullopt;
	}
	const double value = p_store.getDouble(p_key);
	if (!std::isfinite(value) || value < 0) {
		return std::nullopt;
	}
	return int(std::min(std::trunc(value), p_highest));
}

} // namespace

std::string dayMoneyKey(int p_day) { return "dayMoney" + std::to_string(p_day); }
std::string dayReputationKey(int p_day) { return "dayReputation" + std::to_string(p_day); }

void recordClosingDay(int p_day, int p_moneyCents, float p_reputation) {
	if (p_day < 1 || p_day > kSeasonDays) {
		return;
	}
	KeyValueStore &store = KeyValueStore::getInstance();
	store.setInteger(dayMoneyKey(p_day), std::max(0, p_moneyCents));
	store.setInteger(dayReputationKey(p_day), std::isnan(p_reputation) ? 0 : int(std::clamp(p_reputation, 0.0f, kMaxReputation)));
	if (p_day == 1) {
		for (int later = 2; later <= kSeasonDays; ++later) {
			store.setInteger(dayMoneyKey(later), kNotPlayed);
			store.setInteger(dayReputationKey(later), kNotPlayed);
		}
	}
}

SeasonHistory readSeasonHistory() {
	const KeyValueStore &store = KeyValueStore::getInstance();
	SeasonHistory history;
	for (int day = 1; day <= kSeasonDays; ++day) {
		history.money[size_t(day - 1)] = figure(store, dayMoneyKey(day), 2147483647.0);
		history.reputation[size_t(day - 1)] = figure(store, dayReputationKey(day), kMaxReputation);
	}
	return history;
}

} // namespace zest
