#pragma once
// GameHelper's operations that go through the platform bridge. Scripts reach them on the one
// GameHelper table (GameHelper.StopGame).
class GameHelperPlatform {
public:
    // Asks the Java side to restart the game.
    static void StopGame();
};
