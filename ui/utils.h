// Utils: the number of the scene built last (0 splash, 1 main menu, 2 game screen, 3 end of
// season, 4 tutorial, 5 high scores, 6 credits). Each screen records its number while it is
// built, so during a fade the number already names the incoming screen. Read when the app goes
// to the background, to find out whether a game is being played. Main thread only.
#pragma once

namespace zest {

enum SceneNumber : int {
	kSplashScene = 0,
	kMenuScene = 1,
	kGameScene = 2,
	kEndScene = 3,
	kTutorialScene = 4,
	kScoreScene = 5,
	kCreditScene = 6,
};

class Utils {
public:
	Utils() = delete;
	static void setSceneNumber(int p_number);
	static int getSceneNumber();
};

} // namespace zest
