// A saved game on day 1 with plenty of stock and a full jar of the new game's recipe, for
// scripts that watch a day of trading; settings after it change what the day starts with.
#pragma once

#include <string>

namespace zest::testing {

inline const std::string kStockedDay = "set ExistingGame int 1\nset day int 1\nset moneyCents double 4000\nset price int 25\n"
									   "set recipeLemon int 6\nset recipeSugar int 8\nset recipeIce int 10\n"
									   "set currentRecipeLemon int 6\nset currentRecipeSugar int 8\nset currentRecipeIce int 10\n"
									   "set numLemons int 200\nset numIce int 200\nset numSugar int 200\nset numCups int 200\n"
									   "set lemonadeCounter float 10\nset temperature int 70\n";

} // namespace zest::testing
