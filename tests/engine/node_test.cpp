/*
 * Checks the scene tree's geometry and its pictures: sizing by scale, hit tests, transforms
 * through parents, the order of children, and how a picture name becomes a texture. The tests
 * build small trees by hand and read the results straight away, without stepping any frames. The
 * expected numbers follow from the fixture pictures, 100 × 50 and 64 × 64, and from y pointing up.
 * Where something cannot be done, the node stays usable or the creation yields null, and the lines
 * gathered in logs show that it was reported.
 */
#include "engine_fixture.h"

#include "engine/layer.h"
#include "engine/sprite.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

class NodeTest : public EngineTest {};

// A helper divides the wanted size by the content size. setWAuto(200) on a width of 100 gives
// scale 2 on both axes, so the height becomes 100; setW(300) gives 3 on x alone. The stored size
// stays 0 on an axis that no helper has set.
TEST_F(NodeTest, SizeHelpersScaleFromTheContentSizeAtTheMomentOfTheCall) {
	struct Case {
		const char *helper;
		float value;
		float scaleX, scaleY, storedW, storedH;
	};
	// A 100 × 50 picture.
	const Case cases[] = {
			{"setWAuto", 200, 2, 2, 200, 100},
			{"setHAuto", 25, 0.5f, 0.5f, 50, 25},
			{"setW", 300, 3, 1, 300, 0},
			{"setH", 150, 1, 3, 0, 150},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.helper);
		RefPtr<Sprite> sprite = Sprite::create("Box100x50.png");
		// Made a std::string so that == compares the text; on two const char pointers it would
		// compare addresses.
		const std::string helper = c.helper;
		if (helper == "setWAuto") sprite->setWAuto(c.value);
		if (helper == "setHAuto") sprite->setHAuto(c.value);
		if (helper == "setW") sprite->setW(c.value);
		if (helper == "setH") sprite->setH(c.value);
		EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scaleX);
		EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scaleY);
		EXPECT_FLOAT_EQ(sprite->storedDisplayedWidth(), c.storedW);
		EXPECT_FLOAT_EQ(sprite->storedDisplayedHeight(), c.storedH);
		EXPECT_FLOAT_EQ(sprite->getW(), 100 * c.scaleX);
		EXPECT_FLOAT_EQ(sprite->getH(), 50 * c.scaleY);
	}

	// Without a content size there is nothing to scale from: each setter says so and changes nothing.
	const bool debugging = isDebugLogging();
	// The messages are looked for with debug logging on. The old setting is put back afterwards so
	// that later tests are not affected.
	setDebugLogging(true);
	RefPtr<Node> empty = Node::create();
	empty->setName("empty");
	empty->setW(10);
	empty->setH(10);
	empty->setWAuto(10);
	empty->setHAuto(10);
	setDebugLogging(debugging);
	EXPECT_EQ(empty->getScaleX(), 1);
	EXPECT_EQ(empty->getScaleY(), 1);
	// The space after each name belongs to the text searched for, so "setW " does not also count
	// the line from setWAuto.
	for (const char *helper : {"setW ", "setH ", "setWAuto ", "setHAuto "}) {
		EXPECT_EQ(countLogs(std::string(helper) + "on 'empty'"), 1u) << helper;
	}

	// Sized before its content changes, a node keeps its old scale.
	RefPtr<Sprite> sprite = Sprite::create("Box100x50.png");
	sprite->setWAuto(50);
	sprite->setTexture("Square64.png");
	EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
	EXPECT_FLOAT_EQ(sprite->getW(), 32);
}

// With the centre anchor the box covers x 150 to 250 and y 75 to 125. Turned by 90° it covers x
// 175 to 225 and y 50 to 150. Positive angles turn clockwise, so about a bottom-left anchor the
// long side points down, to x 200 to 250 and y 0 to 100.
TEST_F(NodeTest, HitTestFollowsAnchorScaleAndRotation) {
	struct Case {
		const char *what;
		Vec2 anchor;
		float scaleX, scaleY, rotation;
		Vec2 point;
		bool inside;
	};
	// A 100 × 50 sprite at (200, 100).
	const Case cases[] = {
			{"centre", {0.5f, 0.5f}, 1, 1, 0, {200, 100}, true},
			{"right edge inside", {0.5f, 0.5f}, 1, 1, 0, {249, 100}, true},
			{"beyond the right edge", {0.5f, 0.5f}, 1, 1, 0, {251, 100}, false},
			{"bottom-left anchor puts the box up and right", {0, 0}, 1, 1, 0, {290, 140}, true},
			{"bottom-left anchor: left of the position is outside", {0, 0}, 1, 1, 0, {195, 110}, false},
			{"doubled width reaches further", {0.5f, 0.5f}, 2, 1, 0, {290, 100}, true},
			{"doubled width does not grow the height", {0.5f, 0.5f}, 2, 1, 0, {200, 130}, false},
			{"turned 90° the box stands upright", {0.5f, 0.5f}, 1, 1, 90, {200, 145}, true},
			{"turned 90° it is no longer wide", {0.5f, 0.5f}, 1, 1, 90, {240, 100}, false},
			{"turned clockwise about a bottom-left anchor it hangs below", {0, 0}, 1, 1, 90, {210, 50}, true},
			{"turned clockwise about a bottom-left anchor nothing is above", {0, 0}, 1, 1, 90, {210, 150}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RefPtr<Sprite> sprite = Sprite::create("Box100x50.png");
		sprite->setAnchorPoint(c.anchor);
		sprite->setPosition(200, 100);
		sprite->setScaleX(c.scaleX);
		sprite->setScaleY(c.scaleY);
		sprite->setRotation(c.rotation);
		EXPECT_EQ(sprite->hitTest(c.point), c.inside);
	}
}

TEST_F(NodeTest, ChildTransformsComposeWithTheParents) {
	RefPtr<Node> parent = Node::create();
	parent->setAnchorPoint({0, 0});
	parent->setPosition(100, 0);
	parent->setScale(2);
	RefPtr<Sprite> child = Sprite::create("Square64.png");
	child->setPosition(10, 10);
	parent->addChild(child);
	// (32, 32) is the child's centre, which sits at its position (10, 10) in the parent. Doubled
	// and moved by 100 on x, that is (120, 20). Its half width also doubles, from 32 to 64, so the
	// right edge lies between the two points tested below.
	const Vec2 world = child->convertToWorldSpace({32, 32});
	EXPECT_FLOAT_EQ(world.x, 120);
	EXPECT_FLOAT_EQ(world.y, 20);
	EXPECT_TRUE(child->hitTest({120 + 63, 20}));
	EXPECT_FALSE(child->hitTest({120 + 65, 20}));
}

// A layer reports a zero anchor and yet scales about its middle. At half size the centre (240,
// 160) stays put and the left edge moves in to 240 - 240 / 2 = 120, where a plain node with that
// anchor would keep it at 0.
TEST_F(NodeTest, LayersSitOnTheirCornerButScaleAboutTheirCentre) {
	RefPtr<Layer> layer = Layer::create();
	EXPECT_EQ(layer->getContentSize(), (Size{480, 320}));
	EXPECT_EQ(layer->getAnchorPoint(), (Vec2{0, 0}));
	const Vec2 corner = layer->convertToWorldSpace({0, 0});
	EXPECT_FLOAT_EQ(corner.x, 0);
	EXPECT_FLOAT_EQ(corner.y, 0);
	layer->setScale(0.5f);
	const Vec2 centre = layer->convertToWorldSpace({240, 160});
	EXPECT_FLOAT_EQ(centre.x, 240);
	EXPECT_FLOAT_EQ(centre.y, 160);
	EXPECT_FLOAT_EQ(layer->convertToWorldSpace({0, 0}).x, 120);
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenInsertion) {
	RefPtr<Node> parent = Node::create();
	auto named = [](const char *p_name) {
		RefPtr<Node> node = Node::create();
		node->setName(p_name);
		return node;
	};
	parent->addChild(named("a"), 1);
	parent->addChild(named("b"), -1);
	parent->addChild(named("c"), 1);
	parent->addChild(named("d"), 0);
	std::string order;
	for (const auto &child : parent->getChildren()) order += child->getName();
	EXPECT_EQ(order, "bdac");
	// The new z takes effect at once: getChildren() is already in the new order, with no frame in
	// between.
	parent->getChildByName("a")->setZOrder(5);
	order.clear();
	for (const auto &child : parent->getChildren()) order += child->getName();
	EXPECT_EQ(order, "bdca");
	// Back to its old z, it takes its place by insertion again, not the last place.
	parent->getChildByName("a")->setZOrder(1);
	order.clear();
	for (const auto &child : parent->getChildren()) order += child->getName();
	EXPECT_EQ(order, "bdac");
}

TEST_F(NodeTest, PicturesAreFoundByBareNameOnly) {
	RefPtr<Sprite> missing = Sprite::create("NoSuchPicture.png");
	ASSERT_TRUE(missing);
	EXPECT_TRUE(missing->getTexture()->isPlaceholder());
	EXPECT_EQ(missing->getContentSize(), (Size{64, 64}));
	Sprite::create("NoSuchPicture.png");
	EXPECT_EQ(countLogs("NoSuchPicture.png"), 1u) << "a missing picture is logged once";

	RefPtr<Sprite> broken = Sprite::create("Broken.png");
	EXPECT_TRUE(broken->getTexture()->isPlaceholder());
	EXPECT_EQ(countLogs("Broken.png"), 1u);

	// The second name would lead to a real picture from the asset root, but anything that is not a
	// bare file name is turned down, and the sprite gets the placeholder.
	for (const char *name : {"../pictures/Box100x50.png", "pictures/Box100x50.png", "..", "a\\b.png"}) {
		SCOPED_TRACE(name);
		EXPECT_TRUE(FilePaths::getInstance().fullPathFor(name).empty());
		EXPECT_TRUE(Sprite::create(name)->getTexture()->isPlaceholder());
	}
	EXPECT_GE(countLogs("refused"), 4u);
}

// Having no picture is a valid state, unlike naming one that cannot be found: there is no texture,
// no placeholder and no log line. With the size set to 40 × 90 at (100, 100) the box reaches up to
// y 145, so the point at 140 hits.
TEST_F(NodeTest, ASpriteWithoutAPictureIsAPlainContainer) {
	for (RefPtr<Sprite> sprite : {Sprite::create(), Sprite::create("")}) {
		ASSERT_TRUE(sprite);
		EXPECT_EQ(sprite->getTexture(), nullptr);
		EXPECT_EQ(sprite->getImageName(), "");
		EXPECT_EQ(sprite->getContentSize(), (Size{0, 0}));
		sprite->setContentSize({40, 90});
		sprite->setPosition(100, 100);
		EXPECT_TRUE(sprite->hitTest({100, 140}));
		sprite->setHAuto(180);
		EXPECT_FLOAT_EQ(sprite->getScaleX(), 2);
	}
	RefPtr<Sprite> emptied = Sprite::create("Box100x50.png");
	emptied->setTexture("");
	EXPECT_EQ(emptied->getTexture(), nullptr);
	EXPECT_EQ(emptied->getContentSize(), (Size{100, 50})) << "a container keeps the size it has";
	EXPECT_TRUE(logs.empty()) << logs.front();
	// The one texture is Box100x50.png, loaded for the sprite that was then emptied.
	EXPECT_EQ(TextureCache::getInstance().size(), 1u) << "no placeholder was made";
}

TEST_F(NodeTest, SearchPathsAreTriedInOrder) {
	// "fonts" comes first but lacks the picture, so the search goes on to the next folder. With
	// "fonts" alone the same name must fail, even though it was found a moment before.
	FilePaths::getInstance().setSearchPaths({"fonts", "pictures"});
	EXPECT_EQ(FilePaths::getInstance().fullPathFor("Box100x50.png").parent_path().filename(), "pictures");
	FilePaths::getInstance().setSearchPaths({"fonts"});
	EXPECT_TRUE(FilePaths::getInstance().fullPathFor("Box100x50.png").empty());
}

TEST_F(NodeTest, AGradientLayerReportsABadDirection) {
	EXPECT_TRUE(GradientLayer::create({0, 0, 0, 255}, {255, 255, 255, 255}, {0, -1}));
	// A direction of zero length points nowhere, so create() gives null instead of a layer and
	// logs one line.
	EXPECT_FALSE(GradientLayer::create({0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0}));
	EXPECT_EQ(countLogs("gradient layer"), 1u);
}

} // namespace
