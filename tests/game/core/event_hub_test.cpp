// Which panel the hub opens after a level: prize levels, the two win screens, the fight win.
#include <gtest/gtest.h>

#include "game/core/flow/event_hub.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"

namespace game {
namespace {

using Choice = EventHub::WinChoice;

GameSettings Prizes(int first, int every) {
    GameSettings s;
    s._numberLevelPrize = first;
    s._throwLevelPrize = every;
    return s;
}

TEST(PrizeLevels, FirstPrizeThenEveryThrowLevels) {
    struct Case { int first, every, level; bool prize; };
    for (const Case& c : std::initializer_list<Case>{
             {10, 5, 10, true}, {10, 5, 15, true}, {10, 5, 20, true}, {10, 5, 12, false}, {10, 5, 5, false},
             {10, 0, 10, true}, {10, 0, 15, false}, {10, 0, 20, false},
             {4, 5, 4, true}, {4, 5, 9, true}, {4, 5, 14, true}, {4, 5, 13, false}, {4, 0, 9, false}}) {
        EXPECT_EQ(Prizes(c.first, c.every).IsPrizeLevel(c.level), c.prize)
            << "first " << c.first << " every " << c.every << " level " << c.level;
    }
}

TEST(WinChoice, RegularWinOpensPrizeOrTheWinScreenOfTheRemoteVariant) {
    GameSettings s = Prizes(8, 6);
    EXPECT_EQ(EventHub::ChooseAfterWin(s, 8, true), Choice::Prize);
    EXPECT_EQ(EventHub::ChooseAfterWin(s, 8, false), Choice::Prize);
    EXPECT_EQ(EventHub::ChooseAfterWin(s, 7, true), Choice::Win);
    EXPECT_EQ(EventHub::ChooseAfterWin(s, 7, false), Choice::WinSecond);
}

TEST(WinChoice, FightWinOpensTheGateScreenUnlessThisStepFillsTheGiftBar) {
    GameSettings s = Prizes(8, 6);
    s._giftProgressDeltaFirst = 20;
    s._giftProgressDelta = 17;
    struct Case { int level; float gift; bool first; Choice expected; };
    for (const Case& c : std::initializer_list<Case>{
             {5, 79, true, Choice::WinGate},     // first-levels step: 79 + 20 < 100
             {5, 80, true, Choice::Win},         // 80 + 20 fills it
             {5, 80, false, Choice::WinSecond},
             {6, 80, true, Choice::WinGate},     // from level 6 the regular step: 80 + 17
             {6, 83, true, Choice::Win},
             {8, 99, true, Choice::Prize},       // a prize level wins over a full gift bar
         }) {
        EXPECT_EQ(EventHub::ChooseAfterGateWin(s, c.level, c.first, c.gift), c.expected)
            << "level " << c.level << " gift " << c.gift;
    }
}

}  // namespace
}  // namespace game

TEST(GameEventsReset, ClearAllEmptiesEveryEventOfTheHub) {
    // The first, a payload-carrying one in the middle and the last declared: the list of events to
    // empty is the hub itself, so none can be forgotten.
    game::GameEvents::OnGameLose.Subscribe([] {});
    game::GameEvents::OnPraisePlay.Subscribe([](const std::string&, engine::Vec3) {});
    game::GameEvents::OpenSuitCase.Subscribe([](int) {});
    game::GameEvents::ClearAll();
    EXPECT_FALSE(game::GameEvents::OnGameLose.HasListeners());
    EXPECT_FALSE(game::GameEvents::OnPraisePlay.HasListeners());
    EXPECT_FALSE(game::GameEvents::OpenSuitCase.HasListeners());
}
