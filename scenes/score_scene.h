// ScoreScene: the three best season results, each with its letter rank, and a way back to the
// main menu. Reads the high scores only. Made by createScene; owned by its scene.
#pragma once

#include "engine/scene.h"
#include "front_end_screen.h"

#include <array>

namespace zest {

class ScoreScene : public FrontEndScreen {
public:
	static engine::RefPtr<engine::Scene> createScene();
	static engine::RefPtr<ScoreScene> create();
	const char *typeName() const override { return "ScoreScene"; }

	// Appends the rank text of p_cents to textBuilder.
	void getRank(int p_cents);

	engine::Label *titleLabel = nullptr;
	engine::Button *backButton = nullptr;
	std::array<engine::Label *, 3> scoreLabels{};
	std::array<engine::Label *, 3> rankLabels{};

private:
	ScoreScene() = default;
	bool build();
	void buttonReleased(const std::string &p_name) override;
};

} // namespace zest
