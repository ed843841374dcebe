#pragma once
// The game's standard reactions to the main events of the hub: which panel opens after a level
// load, the first tap, a win, a fight win or a loss; counting completed levels; reloading the game
// scene on restart; and the internet check.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace game {

class GameSettings;

class EventHub : public engine::Component {
public:
    // The panel a win opens at completed-level count `level` (after the increment).
    enum class WinChoice { Prize, Win, WinSecond, WinGate };
    static WinChoice ChooseAfterWin(const GameSettings& settings, int level, bool winPanelFirst);
    static WinChoice ChooseAfterGateWin(const GameSettings& settings, int level, bool winPanelFirst,
                                        float giftProgress);

protected:
    void Awake() override;

private:
    void GameWin(int coins);
    void GameGateWin(int coins);
    void GameLose();
    void GameLoad();
    void GameStart();
    void RestartGame();
    void FightJiggleGame();
    void InternetConnection();
    int CountWin(int coins);  // steps shared by both wins; returns the new completed-level count
    void OpenWin(WinChoice choice, int coins);
    engine::Routine ReloadGameScene();
    engine::Routine CheckConnection();

    std::shared_ptr<engine::AsyncOperation> _asyncOperation;
    engine::RoutineHandle _internetCheck;
};

}  // namespace game
