#include "customer.h"

#include "engine/node_file.h"
#include "engine/state_writer.h"

#include <utility>

namespace zest {

using namespace engine;

RefPtr<Customer> Customer::create(bool, int p_side) {
	RefPtr<Customer> customer(new Customer());
	return customer->init(p_side) ? customer : nullptr;
}

bool Customer::init(int p_side) {
	isStanding = false;
	side = p_side;
	NodeFile::Loaded loaded = NodeFile::load(p_side == 1 ? "NodeLeft.csb" : "NodeRight.csb");
	figureTimeline = loaded.timeline;
	loaded.figure->runAction(figureTimeline);
	figureTimeline->play("Walk", true);
	figure = loaded.figure.get();
	addChild(loaded.figure);
	return true;
}

void Customer::runCupAnimation() { figureTimeline->play("Cup", true); }
void Customer::stopAnimation() { figureTimeline->gotoFrameAndPause(0); }
void Customer::pauseAnim() { figureTimeline->pause(); }
void Customer::resumeAnim() { figureTimeline->resume(); }

void Customer::prepare(RefPtr<Action> p_walkPast, RefPtr<Action> p_buyAndLeave) {
	walkPast_ = std::move(p_walkPast);
	buyAndLeave_ = std::move(p_buyAndLeave);
}

void Customer::walkPast() {
	if (walkPast_) {
		runAction(std::exchange(walkPast_, nullptr));
	}
}

void Customer::buyAndLeave() {
	if (buyAndLeave_) {
		runAction(std::exchange(buyAndLeave_, nullptr));
	}
}

void Customer::describe(StateWriter &p_writer) const {
	p_writer.state("side", side);
	p_writer.state("isStanding", isStanding);
	p_writer.state("animation", figureTimeline->getCurrentAnimation());
	p_writer.state("animationPlaying", figureTimeline->isPlaying());
}

} // namespace zest
