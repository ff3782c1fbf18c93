// EndScene: shown once after the last day of a season. "GAME OVER", the money made, its letter
// rank, a chart of the season's money day by day, and buttons to play again or go to the main
// menu; while it is built it enters the result into the three best results. Made by createScene; owned by its scene.
#pragma once

#include "engine/scene.h"
#include "front_end_screen.h"

namespace zest {

class EndScene : public FrontEndScreen {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<EndScene> create();
	const char *typeName() const override { return "EndScene"; }
	void describe(engine::StateWriter &p_writer) const override;

	int finalMoney = 0; // cents
	engine::Label *titleLabel = nullptr;
	engine::Label *resultLabel = nullptr;
	engine::Label *rankingLabel = nullptr;
	engine::Button *playButton = nullptr;
	engine::Button *homeButton = nullptr;
	// Beside the result, the season's money day by day: one bar a day, the best day the tallest.
	engine::Layer *seasonChart = nullptr;
	int chartDays = 0;     // days the chart shows
	int chartTopCents = 0; // the money of its tallest bar

private:
	EndScene() = default;
	bool build();
	void enterHighScores();
	void addSeasonChart();
	void buttonReleased(const std::string &p_name) override;
};

} // namespace zest
