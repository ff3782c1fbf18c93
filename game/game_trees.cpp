// GameScene: buying and watering lemon trees, picking lemons, and mining the penguin's mountain.
#include "engine/action.h"
#include "game_scene.h"
#include "rules.h"

namespace zest {

using namespace engine;

void GameScene::purchaseTree(int p_tree) {
	if (p_tree < 1 || p_tree > 3) {
		return;
	}
	buyTreeButtons[size_t(p_tree - 1)]->setVisible(false);
	Button &tree = *lemonTrees[size_t(p_tree - 1)];
	// It drops from above the screen onto the ground (a loaded tree 1 stands a little higher).
	tree.runAction(MoveTo::create(1.0, {tree.getPositionX(), 0.01f * h + lemonTrees[0]->getH() * 0.5f}));
	applyPurchase(state, *treePurchase(p_tree));
	updateLabel();
}

void GameScene::waterTree(int p_tree) {
	auto water = [](Button &p_tree) {
		for (const RefPtr<Node> &lemon : p_tree.getChildren()) {
			lemon->setVisible(true);
		}
	};
	if (p_tree >= 1 && p_tree <= 3) {
		water(*lemonTrees[size_t(p_tree - 1)]);
	} else if (p_tree == 4) {
		// Trees not bought yet stand out of sight but are visible, so their lemons come back too.
		for (Button *tree : lemonTrees) {
			if (tree->isVisible()) {
				water(*tree);
			}
		}
	}
}

int GameScene::numberOfVisibleTreeChildren(int p_tree) {
	if (p_tree < 1 || p_tree > 3) {
		return 0;
	}
	int visible = 0;
	for (const RefPtr<Node> &lemon : lemonTrees[size_t(p_tree - 1)]->getChildren()) {
		visible += lemon->isVisible() ? 1 : 0;
	}
	return visible;
}

void GameScene::pickLemon() {
	state.numLemons = saturatingAdd(state.numLemons, 10);
	updateLabel();
	if (state.lemonadeCounter <= 0) {
		refillLemonadeJar();
	}
}

void GameScene::mineIce(Button &p_mountain) {
	p_mountain.loadTextureNormal("IceMountainSad.png");
	iceMountainSad = true;
	iceMountainSadTime = 0;
	if (state.numberOfIceHitsLeft <= 0) {
		return;
	}
	state.numberOfIceHitsLeft -= 1;
	RefPtr<Sprite> pile = Sprite::create("IcePile.png");
	pile->setName(kIcePileName);
	pile->setPosition(p_mountain.getTouchBeganPosition());
	pile->setWAuto(hud.iceIcon->getW());
	// On the screen itself, above the areas and the HUD and below the panels.
	addChild(pile);
	pile->runAction(Sequence::create({MoveTo::create(0.5, hud.iceIcon->getPosition()), RemoveSelf::create(),
			CallBack::create([this] { addIce(); })}));
	updateLabel();
}

} // namespace zest
