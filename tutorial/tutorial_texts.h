// The tutorial's explanations: the one shown when it opens, then the text each accepted tap
// brings, and how far the area strip slides with it (in screen widths; 0 for none).
#pragma once

namespace zest {

// Supplies the tutorial's script as constant data. The opening text stands apart because it needs
// no tap; each row of the table then pairs a slide with the text for the place where the strip
// comes to rest. The slides add up, so the rows have to be taken in order: dropping or moving a
// row with a non-zero slide puts later texts over the wrong area. Whoever shows a row must test
// its text for null first.
struct TutorialStep {
	// Relative to where the strip already is, not the number of an area.
	int move;
	const char *text; // null: the box fades away for good
};

inline constexpr const char *kTutorialOpeningText =
		"This is the tutorial. You will learn all the aspects of this game here. Tap anywhere to continue the "
		"tutorial.";

// From a strip at 0 the slides lead to 2, 1, 0 and -1: management, lemons, ice and the stand,
// whose cells stackAreas puts at -2, -1, 0 and 1. An eleventh row does not compile until the size
// is raised; a missing one would be filled in as a zero move with a null text.
inline constexpr TutorialStep kTutorialSteps[10] = {
		{0, "The elements at the top make up the HUD. The gear icon can be opened at any time to pause the game and open "
			"the options. The number below the gear is the temperature that day."},
		{0, "The four squares each represent one area and may be tapped on to change to another area. The money in the "
			"middle represents the amount of money you have. The bar beneath it is your reputation bar. A higher "
			"reputation lets you sell your lemonade for a higher price."},
		{0, "The icons and numbers to the right represent how much of each resource you have. The pink bar at the bottom "
			"of the HUD represents how much time is left in the day. The game will save at the end of each day. If you "
			"close the game before a day ends, your progress will be lost."},
		{2, "This is the management area. Here you can buy cups and sugar for your lemonade, advertisements to increase "
			"your number of potential customers, and reputation which lets you raise your prices."},
		{-1, "This is the lemon area. You can purchase lemon trees here and tap on the lemons to pick them. Once a tree has "
			 "no more lemons, you can tap on the tree and pay to water a single tree or all of your trees."},
		{-1, "This is the ice area. The penguin owns the mountain, but he will give you permission to take ice from his "
			 "mountain if you pay him. Once you pay him, tap on the mountain to get ice. The number at the bottom of the "
			 "mountain tells you how many more times you may take ice from the mountain."},
		{-1, "This is the lemonade stand area. Customers will come here to buy your lemonade. You can tap on the lemonade "
			 "stand to set your lemonade's recipe and price. Be sure to make your recipe and price desirable to attract "
			 "customers and increase your chances of gaining reputation."},
		{0, "The bar to the left of the stand represents how much lemonade is in your current jar. Once it is empty, it "
			"will refill if you have enough resources for your recipe. Your reputation will build up over time as "
			"customers buy your lemonade."},
		{0, "Congratulations! You know everything you need to know to play now. Now click on the gear icon and click on "
			"the home button to end this tutorial."},
		{0, nullptr},
};

} // namespace zest
