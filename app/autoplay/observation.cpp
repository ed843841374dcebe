/*
 * Turns the running game into one Observation that a bot can read. Look refreshes it in a fixed
 * order: Gather lists the level's road pieces and things when the level changes or the list grows
 * old, SeeHeroine reads her state, SeeTrack measures the listed things from her position, and
 * SeeInterface reads panels, dial and advert. Between looks Follow renews only the time and the
 * heroine. All of them write into the same _seen, which Look returns by reference, so a caller's
 * reference changes with the next call.
 */
#include "app/autoplay/observation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "engine/core/entity.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/services/ad_network.h"
#include "engine/services/services_system.h"
#include "game/core/flow/game_manager.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/finish/fight_gate.h"
#include "game/finish/fight_jiggle_system.h"
#include "game/finish/jiggle_human.h"
#include "game/growth/ass_grow_ui.h"
#include "game/growth/edible.h"
#include "game/growth/tap_grow_ui.h"
#include "game/level/level_controller.h"
#include "game/obstacles/beam_logic.h"
#include "game/player/player_handler.h"
#include "game/states/player_system.h"
#include "game/ui/fight_jiggle_panel.h"
#include "game/ui/ui.h"

namespace autoplay {

namespace {

// How often the list of things on the track is gathered again (food appears on belts and spawns).
constexpr double kGatherEvery = 2;

// What a hazard looks like, by the component that makes it one.
const std::unordered_map<std::string, Look>& HazardLooks() {
    // Keys must equal the component's TypeName() exactly; a component missing here is no hazard to
    // Gather, though its entity may still count as a Barrier.
    static const std::unordered_map<std::string, Look> looks = {
        {"WallGlassObstacle", Look::GlassPane},   {"FloorGlassObstacle", Look::GlassFloor},
        {"ChunkWellObstacle", Look::BrickWall},   {"WallIronObstacle", Look::IronBars},
        {"GatesObstacle", Look::Gate},            {"SneakObstacle", Look::LowBar},
        {"BeamObstacle", Look::Beam},             {"JumpCurveObstacle", Look::Springboard},
        {"JumpObstacle", Look::Kicker},           {"HoleJumpObstacle", Look::Pit},
        {"FanObstacle", Look::SideFan},           {"FanDownObstacle", Look::DownFan},
        {"ActivatedLogicObstacle", Look::Treadmill}, {"ChesseHoleObstacle", Look::Slab},
        {"SpinnerObstacle", Look::Spinner},       {"GirlTrigger", Look::Rival},
        {"GirlPunchObstacle", Look::PunchGirl},
    };
    return looks;
}

// Maps a state's name to a pose. A state not listed reads as Running, so a new state in which she
// is not running needs an entry here.
Pose PoseOf(const std::string& state) {
    static const std::unordered_map<std::string, Pose> poses = {
        {"IdleState", Pose::Standing},           {"PhysicsMovement", Pose::Running},
        {"PhysicsJumpCurve", Pose::Airborne},    {"JumpState", Pose::Airborne},
        {"UsualJumpState", Pose::Airborne},      {"HoleJumpState", Pose::Airborne},
        {"HoleGetStack", Pose::Falling},         {"FallMovementState", Pose::Falling},
        {"BeamMovement", Pose::OnBeam},          {"BeamRotateMovement", Pose::Rolling},
        {"SlideMovement", Pose::Sliding},        {"SneakMovement", Pose::Crawling},
        {"DeadFallState", Pose::Falling},
        {"StandUpState", Pose::Hit},             {"WallPunchState", Pose::Hit},
        {"FightEnemyState", Pose::Hit},          {"DeadState", Pose::Down},
        {"MovementFinish", Pose::FinishRun},     {"PhysicsJumpCurveFinish", Pose::Airborne},
        {"FinishState", Pose::Finished},
    };
    auto it = poses.find(state);
    return it == poses.end() ? Pose::Running : it->second;
}

// Brings an angle into -180 to 180, so that a small tilt either way stays near zero: 350 becomes
// -10, -200 becomes 160, and 725 becomes 5 after the fmod.
float Signed(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}

// Null when there is no game manager, or when its handler is missing or of another type;
// SeeHeroine then reports her as not seen.
game::PlayerHandler* TheHeroine() {
    game::GameManager* manager = game::GameManager::Instance();
    return manager ? dynamic_cast<game::PlayerHandler*>(manager->PlayerHandler()) : nullptr;
}

}  // namespace

// The switch has no default, so a compiler with switch warnings on can point out a Look added
// without a name; "?" is left for values outside the enum.
const char* LookName(Look look) {
    switch (look) {
        case Look::Treat: return "Treat";
        case Look::Diet: return "Diet";
        case Look::Coin: return "Coin";
        case Look::GlassPane: return "GlassPane";
        case Look::GlassFloor: return "GlassFloor";
        case Look::BrickWall: return "BrickWall";
        case Look::IronBars: return "IronBars";
        case Look::Barrier: return "Barrier";
        case Look::Gate: return "Gate";
        case Look::LowBar: return "LowBar";
        case Look::Beam: return "Beam";
        case Look::Springboard: return "Springboard";
        case Look::Kicker: return "Kicker";
        case Look::Pit: return "Pit";
        case Look::SideFan: return "SideFan";
        case Look::DownFan: return "DownFan";
        case Look::Treadmill: return "Treadmill";
        case Look::Slab: return "Slab";
        case Look::Spinner: return "Spinner";
        case Look::Rival: return "Rival";
        case Look::PunchGirl: return "PunchGirl";
    }
    return "?";
}

// The table is indexed by the enum's value, so its entries must stay in the order of Pose and grow
// with it; there is no range check.
const char* PoseName(Pose pose) {
    static const char* names[] = {"None",    "Standing", "Running", "Airborne", "OnBeam",    "Rolling",  "Sliding",
                                  "Crawling", "Falling",  "Hit",     "Down",     "FinishRun", "Finished"};
    return names[static_cast<int>(pose)];
}

// The first match in list order wins. The pointer leads into `buttons`, so it lasts only until the
// next Look refills that list.
const game::ShownButton* Observation::Button(const std::string& componentType) const {
    for (const game::ShownButton& b : buttons)
        if (b.Has(componentType)) return &b;
    return nullptr;
}

// Without a world the previous observation comes back unchanged, old time included.
const Observation& Eyes::Look(bool withInterface) {
    engine::World* world = engine::World::Current();
    if (!world) return _seen;
    const double now = world->GetClock().unscaledTime;
    // Measured from Look to Look: Follow leaves _lastGlance alone, so calling it between looks
    // does not shorten the interval the drift is divided by.
    const double since = now - _lastGlance;
    _lastGlance = now;
    _seen.time = now;
    _seen.screenWidth = world->ScreenWidth();
    _seen.screenHeight = world->ScreenHeight();

    game::LevelManager* manager = game::LevelManager::Instance();
    engine::Entity* level = manager ? manager->Level() : nullptr;
    // A new level is gathered at once, the same one again after kGatherEvery: gathered at 10.0 s,
    // it is due at the first look from 12.0 s on. When the level goes away, both lists are
    // emptied.
    if (level != _level.Get() || (level && now - _gathered >= kGatherEvery)) {
        _level = level;
        _gathered = now;
        if (level) Gather(*level);
        else _known.clear(), _pieces.clear();
    }
    // Must follow Gather, which finds the growth bar her size is read from, and precede SeeTrack,
    // which measures distances from her position.
    SeeHeroine();
    // Drift: how far each thing moved across since the last glance.
    std::vector<std::pair<engine::Ref<engine::Entity>, float>> previous;
    // Takes over the centres of the last look and leaves _lastX empty, to be refilled below with
    // only what is in view now.
    previous.swap(_lastX);
    SeeTrack();
    for (Sighting& s : _seen.ahead) {
        // A centre that went from 1.0 to 1.5 in 0.25 s drifts at 2 units per second. A thing not
        // in view at the last look has no earlier centre and keeps 0, as does everything when no
        // time has passed, which also avoids dividing by zero.
        for (auto& [entity, x] : previous)
            if (entity.Get() == s.entity.Get() && since > 0) s.driftX = float((s.Centre() - x) / since);
        _lastX.emplace_back(s.entity, s.Centre());
    }
    SeeInterface(withInterface);
    return _seen;
}

// Road and sightings stay as the last Look left them, so their distances still count from where
// she was then.
void Eyes::Follow() {
    if (!engine::World::Current()) return;
    _seen.time = engine::World::Current()->GetClock().unscaledTime;
    SeeHeroine();
}

// Rebuilds both lists from nothing. The gauges are only located here; whether they are up is asked
// at each look in SeeInterface.
void Eyes::Gather(engine::Entity& level) {
    _known.clear();
    _pieces.clear();
    engine::World& world = engine::World::Get();
    _growthBar = world.FindObjectOfType<game::AssGrowUI>(true);
    _tapBar = world.FindObjectOfType<game::TapGrowUI>(true);
    _beamIndicator = world.FindObjectOfType<game::BeamLogic>(true);
    const int obstacleLayer = engine::Layers::NameToLayer("Obstacle");
    const auto& looks = HazardLooks();
    if (auto* track = level.GetComponent<game::LevelController>())
        for (std::size_t i = 0; i < track->PlacedSegments().size(); ++i) {
            const engine::Vec2 span = track->PlacedSpan(i);
            const game::PlacedSegment& placed = track->PlacedSegments()[i];
            _pieces.push_back({engine::EnumName(placed.info._segmentType), span.x, span.y, placed.upper});
        }
    // Walks the tree depth first; a std::function because the lambda calls itself. An inactive
    // entity is skipped with its whole subtree and can enter the list only at a later gather.
    std::function<void(engine::Entity&)> visit = [&](engine::Entity& e) {
        if (!e.ActiveInHierarchy()) return;
        bool classified = false;
        for (auto& c : e.Components()) {
            // A component about to be destroyed no longer decides the look; the entity may still
            // be classified by another component or as a Barrier.
            if (c->IsDestroyRequested()) continue;
            const std::string& type = c->TypeName();
            if (type == "Edible") {
                auto* food = static_cast<game::Edible*>(c.get());
                // Coin is tested first, whatever its health value. For other food the sign
                // decides: -5 is Diet, while 0 and above are Treat.
                const autoplay::Look look = food->GetEatType() == game::EatType::Coin ? Look::Coin
                                            : food->Health() < 0                      ? Look::Diet
                                                                                      : Look::Treat;
                _known.push_back({look, food->Health(), engine::Ref<engine::Entity>(&e),
                                  engine::Ref<engine::Collider>(e.GetComponent<engine::Collider>()), {}});
                // The first component that matches settles the look, so an entity enters the list
                // at most once.
                classified = true;
                break;
            }
            auto it = looks.find(type);
            if (it != looks.end()) {
                _known.push_back({it->second, 0, engine::Ref<engine::Entity>(&e),
                                  engine::Ref<engine::Collider>(e.GetComponent<engine::Collider>()), {}});
                classified = true;
                break;
            }
        }
        // Whatever is solid on the obstacle layer but has no look of its own blocks the road.
        // Triggers are left out, as they stop nobody. Children are visited separately, so a solid
        // child of a named hazard can be listed as a Barrier too.
        if (!classified && e.Layer() == obstacleLayer)
            if (auto* solid = e.GetComponent<engine::Collider>(); solid && !solid->IsTrigger())
                _known.push_back({Look::Barrier, 0, engine::Ref<engine::Entity>(&e), engine::Ref<engine::Collider>(solid), {}});
        const engine::Transform& t = e.GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i) visit(t.GetChild(i).GetEntity());
    };
    visit(level);
    // Spans include their start but not their end: with pieces 0 to 10 and 10 to 20, a thing at z
    // 10 belongs to the second. Where spans overlap, the later piece in the list wins; outside all
    // of them the segment stays empty.
    for (Known& k : _known) {
        const float z = k.entity->GetTransform().Position().z;
        for (const Piece& p : _pieces)
            if (z >= p.from && z < p.to) k.segment = p.kind;
    }
}

void Eyes::SeeHeroine() {
    Heroine& h = _seen.heroine;
    // Cleared first, so that without a heroine nothing of the last glance remains: seen is false
    // and the pose None.
    h = {};
    game::PlayerHandler* heroine = TheHeroine();
    if (!heroine) return;
    h.seen = true;
    h.position = heroine->GetTransform().Position();
    const game::PlayerSystem* system = heroine->GetPlayerSystem();
    const game::BaseState* state = system ? system->GetCurrentState() : nullptr;
    // Death outranks whatever state is still current; with no state at all she counts as standing.
    h.pose = heroine->IsDead() ? Pose::Down : state ? PoseOf(state->Name()) : Pose::Standing;
    const engine::Transform* root = heroine->RootPlayer();
    h.lean = Signed((root ? *root : heroine->GetTransform()).EulerAngles().z);
    const game::AssGrowUI* bar = _growthBar.Get();
    // The bar's own health system comes first, since the size is meant to be what the bar shows;
    // then the heroine's, and her weight if neither exists.
    const game::HealthSystem* shown = bar && bar->GetHealthSystem() ? bar->GetHealthSystem() : heroine->GetHealthSystem();
    h.size = shown ? shown->GetHealth() : heroine->GetWeight();
    if (game::GameManager* manager = game::GameManager::Instance(); manager && manager->PlayerSettings()) {
        h.sizeMin = float(manager->PlayerSettings()->MinXp());
        h.sizeMax = float(manager->PlayerSettings()->MaxXP());
    }
}

// Reads positions afresh at every look, so things that move between gathers are still placed
// correctly. Without a heroine there is nothing to measure from and both lists stay empty.
void Eyes::SeeTrack() {
    _seen.road.clear();
    _seen.ahead.clear();
    if (!_seen.heroine.seen) return;
    const engine::Vec3 her = _seen.heroine.position;
    const engine::Camera* camera = engine::Camera::Main();
    for (const Piece& p : _pieces) {
        // With her at z 100 and a sight of 42, pieces that end at 99 or later and start by 142 are
        // kept; one from 95 to 110 is reported as -5 to 10.
        if (p.to < her.z - 1 || p.from > her.z + _sight) continue;
        _seen.road.push_back({p.kind, p.from - her.z, p.to - her.z, p.raised});
    }
    for (const Known& k : _known) {
        engine::Entity* e = k.entity.Get();
        // Things that vanished or were switched off since the last gather drop out here, without
        // waiting for the next one.
        if (!e || !e->ActiveInHierarchy()) continue;
        const engine::Collider* collider = k.collider.Get();
        // A collider that is switched off hides the thing, whereas a thing that never had one gets
        // a small box around its position.
        if (collider && !collider->IsActiveAndEnabled()) continue;
        engine::Bounds b = collider ? collider->GetBounds() : engine::Bounds{e->GetTransform().Position(), {0.3f, 0.3f, 0.3f}};
        const engine::Vec3 lo = b.Min(), hi = b.Max();
        if (hi.z < her.z - 1.5f || lo.z > her.z + _sight) continue;
        // Beyond the picture's edges it is not seen (near her feet it always is).
        if (camera && lo.z > her.z + 3) {
            const engine::Vec3 v = camera->WorldToViewportPoint(b.center);
            // The picture spans 0 to 1 each way, with a margin of 0.15 around it; v.z at or below
            // 0 lies behind the camera. Only the centre is tested, so a wide thing can be dropped
            // while its edge still shows.
            if (v.z <= 0 || v.x < -0.15f || v.x > 1.15f || v.y < -0.15f || v.y > 1.15f) continue;
        }
        Sighting s;
        s.look = k.look;
        // Near side and extent: with her at 105, a thing from 104 to 106 gives ahead -1 and depth
        // 2, so she is inside it.
        s.ahead = lo.z - her.z;
        s.depth = hi.z - lo.z;
        s.left = lo.x;
        s.right = hi.x;
        s.amount = k.amount;
        s.segment = k.segment;
        s.entity = k.entity;
        _seen.ahead.push_back(std::move(s));
    }
    // Sorted by near side, so a thing she is already in comes before those still ahead.
    std::sort(_seen.ahead.begin(), _seen.ahead.end(), [](const Sighting& a, const Sighting& b) { return a.ahead < b.ahead; });
}

// Without `withButtons` the list is left empty rather than stale, so Observation::Button finds
// nothing after such a look.
void Eyes::SeeInterface(bool withButtons) {
    game::UI* ui = game::UI::Instance();
    _seen.panel = ui ? ui->CurrentPanelId() : -1;
    _seen.buttons.clear();
    if (withButtons) _seen.buttons = game::ShownButtons();
    _seen.tapBar = _tapBar && _tapBar->IsActiveAndEnabled();
    _seen.beamIndicator = _beamIndicator && _beamIndicator->IsActiveAndEnabled();
    _seen.coins = game::Saves::SoftCurrency().Value();
    _seen.level = game::Saves::PlayingLevel();

    FightDial& dial = _seen.dial;
    // Reset at each look, so a gate that has closed leaves no old needles or percents behind.
    dial = {};
    game::FightJigglePanel* panel = game::FightJigglePanel::Instance();
    game::FightGate* gate = panel ? panel->GetFightGate() : nullptr;
    if (gate && gate->IsShown()) {
        dial.shown = true;
        dial.arrow = gate->GetArrowAngle();
        dial.markers = gate->Angles();
        // Filled in sector order, so percents[i] belongs to sector i; underArrow can be -1 and
        // must be checked before it is used as an index.
        for (std::size_t i = 0; i < gate->Sectors().size(); ++i) dial.percents.push_back(gate->SectorPercent(int(i)));
        dial.underArrow = gate->SectorAt(dial.arrow);
        // The health bars stay 0 when no fight is running or a fighter is missing, so 0 alone does
        // not mean a knockout.
        if (game::FightJiggleSystem* fight = game::FightJiggleSystem::Current()) {
            if (auto* p = fight->Player()) dial.playerHealth = p->GetHealth();
            if (auto* r = fight->Enemy()) dial.rivalHealth = r->GetHealth();
        }
    }

    // Cleared first, so the advert counts as showing only while the ad service has a screen up at
    // this very look.
    _seen.advert = {};
    if (engine::ServicesSystem* services = engine::ServicesSystem::Get(); services && services->HasAds())
        if (const auto* screen = services->Ads().CurrentScreen()) {
            _seen.advert.showing = true;
            _seen.advert.closable = screen->Closable();
        }
}

}  // namespace autoplay
