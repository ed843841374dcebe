// Which pool entry a level number plays.
#include <gtest/gtest.h>

#include "game/core/level_manager.h"

namespace game {
namespace {

TEST(LevelPool, FirstPassInOrderThenLoopsFromTheLoopIndex) {
    struct Case { int n, size, loop, index; };
    for (const Case& c : std::initializer_list<Case>{
             {0, 20, 5, 0}, {19, 20, 5, 19}, {20, 20, 5, 5}, {34, 20, 5, 19}, {35, 20, 5, 5}, {49, 20, 5, 19},
             {3, 3, 1, 1}, {4, 3, 1, 2}, {5, 3, 1, 1},  // the pool shipped with the game
             {7, 1, 0, 0},                              // a pool of one replays it
             {25, 20, 20, 5}, {25, 20, -1, 5},          // a loop index outside the pool replays it all
             {-2, 20, 5, 0}}) {
        EXPECT_EQ(LevelManager::PoolSlot(c.n, c.size, c.loop), c.index)
            << "n " << c.n << " size " << c.size << " loop " << c.loop;
    }
    EXPECT_EQ(LevelManager::PoolSlot(0, 0, 0), -1) << "an empty pool has no entry";
}

}  // namespace
}  // namespace game
