// Money as the screens show it: "$", the whole dollars, ".", and the cents two digits wide
// ("$40.00", "$0.05"). A negative amount is written with its sign first ("-$9.50").
#pragma once

#include <string>

namespace zest {

std::string formatMoney(int p_cents);

} // namespace zest
