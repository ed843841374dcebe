/*
 * Pins the names and numbers of the game's enums, because content refers to members by both. Names
 * are checked by turning a number into text, and for one odd spelling back again. A shared helper
 * then checks that each enum's values run from 0 without gaps and end with the expected member.
 * Adding, removing or moving a member of a listed enum makes these tests fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/enums.h"

namespace {

using engine::EnumMembers;
using engine::EnumName;

TEST(EnumsTest, MemberNamesAreTheTextContentAndAnimatorsUse) {
    EXPECT_EQ(EnumName(game::AnimationState(38)), "Jiggle_SexyDance");
    EXPECT_EQ(EnumName(game::AnimationState(2)), "Jiggle");
    EXPECT_EQ(EnumName(game::AnimationState(54)), "None");
    EXPECT_EQ(EnumName(game::PanelId(5)), "FightJiggle");
    EXPECT_EQ(EnumName(game::PanelId(13)), "WinPanelSecond");
    EXPECT_EQ(EnumName(game::PlayerStates(22)), "DeadFallState");
    EXPECT_EQ(EnumName(game::AnimationParametrs(6)), "ID");
    EXPECT_EQ(EnumName(game::EatType(7)), "French_fries");
}

TEST(EnumsTest, ConveyorStartsWithCyrillicEs) {
    std::string name = EnumName(game::SegmentType(12));
    // The bytes D0 A1 are the UTF-8 form of U+0421, a letter that looks like a Latin C. The plain
    // ASCII spelling must not match, neither as the name produced nor as a name looked up.
    EXPECT_EQ(name, "\xD0\xA1onveyor");
    EXPECT_NE(name, "Conveyor");
    EXPECT_EQ(engine::EnumFromName<game::SegmentType>("\xD0\xA1onveyor"), game::SegmentType(12));
    EXPECT_FALSE(engine::EnumFromName<game::SegmentType>("Conveyor"));
}

// Content stores these by number: every member must sit at its value with no gaps.
template <class E>
void ExpectDense(int count, const char* last) {
    const auto& members = EnumMembers<E>();
    // A wrong count returns from this helper alone. The loop below then can't run past the
    // members, and the caller still checks the remaining enums.
    ASSERT_EQ(int(members.size()), count) << last;
    for (int i = 0; i < count; ++i) EXPECT_EQ(members[i].value, i) << members[i].name;
    EXPECT_EQ(members.back().name, last);
}

TEST(EnumsTest, EveryMemberAtItsValue) {
    ExpectDense<game::SegmentType>(23, "Down");
    ExpectDense<game::SegmentEntrance>(4, "Right");
    // A count of 23 means values 0 to 22, in line with DeadFallState being 22 above.
    ExpectDense<game::PlayerStates>(23, "DeadFallState");
    ExpectDense<game::AnimationState>(55, "None");
    ExpectDense<game::AnimationParametrs>(7, "ID");
    ExpectDense<game::PanelId>(14, "WinPanelSecond");
    ExpectDense<game::EatType>(11, "Coin");
    ExpectDense<game::TypeFightAss>(4, "Well");
    ExpectDense<game::StateAssGrow>(3, "Down");
    ExpectDense<game::JumpView>(4, "HoleStack");
    ExpectDense<game::TypeObstaclePositiv>(6, "JumpSlide");
    ExpectDense<game::SceneName>(3, "Location");
    ExpectDense<game::LevelPanelType>(3, "Ass");
    ExpectDense<game::TutorialState>(3, "PumpingWell");
    ExpectDense<game::GameCommandType>(9, "Stop");
    ExpectDense<game::ActiveObject>(4, "RightCocumber");
    // Checked at compile time: an underlying type that isn't four bytes wide stops the build.
    static_assert(sizeof(game::AnimationState) == 4);
}

}  // namespace
