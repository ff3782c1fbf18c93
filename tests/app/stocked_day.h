// A saved game on day 1 with plenty of stock and a full jar of the new game's recipe, for
// scripts that watch a day of trading; settings after it change what the day starts with.
#pragma once

#include <string>

namespace zest::testing {

inline const std::string kStockedDay = "set ExistingGame int 1\n"
									   "set day int 1\n"
									   "set moneyCents double 4000\n"
									   "set price int 25\n"
									   "set recipeLemon int 6\n"
									   "set recipeSugar int 8\n"
									   "set recipeIce int 10\n"
									   "set currentRecipeLemon int 6\n"
									   "set currentRecipeSugar int 8\n"
									   "set currentRecipeIce int 10\n"
									   "set numLemons int 200\n"
									   "set numIce int 200\n"
									   "set numSugar int 200\n"
									   "set numCups int 200\n"
									   "set lemonadeCounter float 10\n"
									   "set temperature int 70\n";

} // namespace zest::testing
