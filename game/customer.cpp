#include "customer.h"

#include "engine/action.h"
#include "engine/node_file.h"
#include "engine/state_writer.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <utility>
#include <vector>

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

void Customer::dress(const crowd::Look &p_look) {
	auto wear = [this](const char *p_part, const char *p_picture) {
		if (auto *part = dynamic_cast<Sprite *>(figure->getChildByName(p_part))) {
			part->setTexture(p_picture);
		}
	};
	wear("body", crowd::shirtBodyPicture(p_look.shirt));
	wear("armBack", crowd::shirtArmPicture(p_look.shirt));
	wear("armFront", crowd::shirtArmPicture(p_look.shirt));
	wear("head", crowd::hairHeadPicture(p_look.hair, side));
}

namespace {

// The bubble left of the head, and its mirror for the right.
constexpr const char *kBubbleLeft = "ThoughtBubble.png";
constexpr const char *kBubbleRight = "ThoughtBubbleRight.png";
// Where the trail of puffs ends in kBubbleLeft, and the middle of the cloud that holds the
// thought, as fractions of the picture from its bottom-left.
constexpr Vec2 kTrailEnd{0.93f, 0.0f};
constexpr Vec2 kCloudMiddle{0.46f, 0.59f};

} // namespace

void Customer::addBubble(float p_width, float p_figureHeight, float p_lowest, float p_highest) {
	// Side 1 walks left and thinks to the left of its head; side 2 to the right.
	const bool left = side != 2;
	RefPtr<Sprite> bubble = Sprite::create(left ? kBubbleLeft : kBubbleRight);
	bubble->setName("bubble");
	const Size picture = bubble->getContentSize();
	const float customerScale = getScaleX();
	if (picture.width <= 0 || picture.height <= 0 || !(customerScale > 0)) {
		return;
	}
	// In the customer's parent's space: the trail ends just above the head, a little off its
	// middle towards the bubble, or higher, at p_lowest; the bubble is as wide as asked unless its
	// top would pass p_highest.
	const float headTop = getPositionY() + 0.97f * p_figureHeight * customerScale;
	const float trailY = std::max(headTop, p_lowest);
	const float height = std::max(0.0f, std::min(p_width * picture.height / picture.width, p_highest - trailY));
	const float scale = height / picture.height / customerScale;
	bubble->setScale(scale);
	bubble->setAnchorPoint({left ? kTrailEnd.x : 1 - kTrailEnd.x, kTrailEnd.y});
	bubble->setPosition((left ? -0.08f : 0.08f) * p_figureHeight, (trailY - getPositionY()) / customerScale);
	bubble->setVisible(false);
	RefPtr<Sprite> thought = Sprite::create();
	thought->setName("thought");
	thought->setPosition((left ? kCloudMiddle.x : 1 - kCloudMiddle.x) * picture.width, kCloudMiddle.y * picture.height);
	thought_ = thought.get();
	bubble->addChild(thought);
	bubble_ = bubble.get();
	addChild(bubble);
	Sprite *shown = bubble_;
	stopThinking_ = Sequence::create({Delay::create(kThinkingSeconds), CallBack::create([shown] { shown->setVisible(false); })});
}

const char *Customer::thoughtPicture(BuyReason p_reason) {
	switch (p_reason) {
		case BuyReason::None: return nullptr;
		case BuyReason::Happy: return "BubbleHappy.png";
		case BuyReason::TooPricey: return "BubbleTooPricey.png";
		case BuyReason::TooSour: return "BubbleTooSour.png";
		case BuyReason::TooSweet: return "BubbleTooSweet.png";
		case BuyReason::NeedsIce: return "BubbleNeedsIce.png";
		case BuyReason::NoLemonade: return "BubbleNoLemonade.png";
		case BuyReason::NoCups: return "BubbleNoCups.png";
	}
	return nullptr;
}

std::span<const char *const> Customer::thoughtPictures() {
	static const char *const pictures[] = {kBubbleLeft, kBubbleRight, thoughtPicture(BuyReason::Happy),
			thoughtPicture(BuyReason::TooPricey), thoughtPicture(BuyReason::TooSour), thoughtPicture(BuyReason::TooSweet),
			thoughtPicture(BuyReason::NeedsIce), thoughtPicture(BuyReason::NoLemonade), thoughtPicture(BuyReason::NoCups)};
	return pictures;
}

void Customer::preloadThoughts() { TextureCache::getInstance().addImages(thoughtPictures()); }

std::span<const char *const> Customer::figurePictures() {
	// The parts of NodeLeft.csb and NodeRight.csb that no look replaces (an asset test checks
	// that this covers the files).
	static const std::vector<const char *> pictures = [] {
		const std::span<const char *const> looks = crowd::lookPictures();
		std::vector<const char *> all(looks.begin(), looks.end());
		all.insert(all.end(), {"CustomerLegLeft.png", "CustomerLegRight.png", "CustomerCup.png"});
		return all;
	}();
	return pictures;
}

void Customer::think(BuyReason p_reason) {
	const char *picture = thoughtPicture(p_reason);
	if (!bubble_ || !stopThinking_ || !picture) {
		return;
	}
	thought_->setTexture(picture);
	bubble_->setVisible(true);
	runAction(std::exchange(stopThinking_, nullptr));
}

void Customer::describe(StateWriter &p_writer) const {
	p_writer.state("side", side);
	p_writer.state("isStanding", isStanding);
	p_writer.state("animation", figureTimeline->getCurrentAnimation());
	p_writer.state("animationPlaying", figureTimeline->isPlaying());
}

} // namespace zest
