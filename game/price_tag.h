// A purchase as its price button shows it: the button's name, the cost as the money format
// writes it and the amount it buys, all from the purchase table.
#pragma once

#include "money_format.h"
#include "rules.h"
#include "ui/play_areas.h"

#include <string>

namespace zest {

inline PriceTag priceTag(const Purchase &p_purchase) {
	return {std::string(p_purchase.name), formatMoney(p_purchase.cost), p_purchase.amount};
}

} // namespace zest
