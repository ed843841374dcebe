#pragma once
// Enumerations shared across the game's subsystems. Content stores them by number and several are
// turned into text by member name (animator names, camera keys, analytics), so neither the values
// nor the spelling of a member may change. Use engine::EnumName / EnumFromName for the text form.
#include "engine/content/enum.h"

namespace game {

ENGINE_ENUM(SegmentType,
            Start = 0, Eats = 1, BrickWall = 2, VerticalWall = 3, Beam = 4, BeamRotate = 5,
            Slide = 6, Trampoline = 7, Treadmill = 8, Gate = 9, FanDown = 10, Fan = 11,
            // Starts with the Cyrillic capital Es (U+0421): content spells it that way.
            Сonveyor = 12,
            Pit = 13, Glass = 14, GirlAss = 15, GirlArms = 16, Nothing = 17, FinishConnect = 18,
            Cheese = 19, Spinner = 20, Up = 21, Down = 22)

ENGINE_ENUM(SegmentEntrance, None = 0, Left = 1, Center = 2, Right = 3)

// 19..22 name camera positions only; no movement state carries them.
ENGINE_ENUM(PlayerStates,
            None = 0, IdleState = 1, PhysicsMovement = 2, FallMovementState = 3, DeadState = 4,
            JumpState = 5, UsualJumpState = 6, HoleJumpState = 7, HoleGetStack = 8,
            BeamMovement = 9, PhysicsJumpCurve = 10, StandUpState = 11, FightEnemyState = 12,
            WallPunchState = 13, FinishState = 14, MovementFinish = 15,
            PhysicsJumpCurveFinish = 16, BeamRotateMovement = 17, SlideMovement = 18,
            SneakMovement = 19, JumpBeams = 20, JumpEnd = 21, DeadFallState = 22)

// Animator triggers, bools (IsSlide) and state names; None (54) means "no animation" in settings.
ENGINE_ENUM(AnimationState,
            Idle = 0, Walk = 1, Jiggle = 2, Run = 3, StepJump = 4, StepFall = 5, HitFall = 6,
            Fall = 7, HoleJump = 8, HoleGetStuck = 9, Sneak = 10, Jump = 11, JumpGround = 12,
            PunchinWall = 13, BeamWalk = 14, BeamFallRight = 15, BeamFallLeft = 16,
            TrampolineStart = 17, TrampolineStop = 18, TrampolineGround = 19, StandUp = 20,
            PunchAssLeft = 21, PunchAssRight = 22, HitAssLeft = 23, HitAssRight = 24,
            Enemy_SexyDance = 25, RunTreadmill = 26, SlideChute_Begin = 27, SlideChute_End = 28,
            Play = 29, Stop = 30, Punch = 31, PunchLeft = 32, PunchRight = 33, HitLeft = 34,
            HitRight = 35, StrafeLeft = 36, StrafeRight = 37, Jiggle_SexyDance = 38, Roll = 39,
            FallFront = 40, FallFrontStandUp = 41, FallFrontJump = 42, FallFan = 43, Get = 44,
            Open_Pose = 45, Open = 46, Complete = 47, CompleteModel = 48, OpenBox = 49,
            CompleteIdle = 50, Hit = 51, IsSlide = 52, WalkMeta = 53, None = 54)

// Animator float and integer parameter names.
ENGINE_ENUM(AnimationParametrs,
            AnimSpeed = 0, Run_id = 1, Run_Speed = 2, Hit_Num = 3, RunWin = 4, AssSize = 5, ID = 6)

// Member names double as the analytics screen name of a banner.
ENGINE_ENUM(PanelId,
            Loading = 0, StartPanel = 1, GamePlayPanel = 2, WinPanel = 3, LosePanel = 4,
            FightJiggle = 5, Store = 6, WinGate = 7, Prize = 8, RateUs = 9, WarningInternet = 10,
            Location = 11, Fade = 12, WinPanelSecond = 13)

ENGINE_ENUM(EatType,
            None = 0, Apple = 1, Broccole = 2, BroccoleBig = 3, Burger = 4, BurgerBig = 5,
            Cake = 6, French_fries = 7, Hotdog = 8, Cucumber = 9, Coin = 10)

ENGINE_ENUM(TypeFightAss, None = 0, Left = 1, Right = 2, Well = 3)

ENGINE_ENUM(StateAssGrow, None = 0, Up = 1, Down = 2)

ENGINE_ENUM(JumpView, Usual = 0, Jump = 1, Hole = 2, HoleStack = 3)

ENGINE_ENUM(TypeObstaclePositiv,
            Beam = 0, Jump = 1, JumpFinish = 2, JumpFan = 3, JumpBeams = 4, JumpSlide = 5)

// The value is the scene's index in the build list.
ENGINE_ENUM(SceneName, Loading = 0, Game = 1, Location = 2)

ENGINE_ENUM(LevelPanelType, None = 0, Number = 1, Ass = 2)

ENGINE_ENUM(TutorialState, None = 0, PumpingAss = 1, PumpingWell = 2)

ENGINE_ENUM(GameCommandType,
            None = 0, Activate = 1, Deactivate = 2, Open = 3, Close = 4, Spawn = 5, Destroy = 6,
            Start = 7, Stop = 8)

// Each member raises one hand-prop event of GameEvents.
ENGINE_ENUM(ActiveObject, LeftBurger = 0, RightBurger = 1, LeftCocumber = 2, RightCocumber = 3)

}  // namespace game
