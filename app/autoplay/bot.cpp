#include "app/autoplay/bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/core/enums.h"

namespace autoplay {

namespace {

constexpr int kGamePlay = static_cast<int>(game::PanelId::GamePlayPanel);
constexpr int kFight = static_cast<int>(game::PanelId::FightJiggle);
constexpr int kStart = static_cast<int>(game::PanelId::StartPanel);
constexpr int kStore = static_cast<int>(game::PanelId::Store);

// The start screen's upgrade cards by what they do, in the order a practised player buys them: a
// card takes a tap only while its price is affordable (it is lit).
constexpr const char* kUpgradeCards[] = {"UpgradeStartUnits", "UpgradeFinishWell", "UpgradeIncome"};
// Every how many levels it looks into the store for a skin.
constexpr int kStoreEvery = 4;
// Seconds it looks at the start screen before it shops.
constexpr double kLookAround = 1.0;
// Seconds the store's roulette takes to pick the skin, before it closes the store.
constexpr double kRouletteWait = 6;

// Road units a dragged pixel moves her sideways in one physics step (the steering's scale).
constexpr float kUnitsPerPixel = 0.05f;
constexpr float kRoadEdge = 1.8f;
// Her half width plus a food item's radius: how near its centre she must pass to eat it.
constexpr float kReach = 0.8f;
// Room kept to a hazard's side.
constexpr float kMargin = 0.55f;

// Levels a beginner keeps a lesson in mind.
constexpr int kBeginnerMemory = 1;

bool IsFood(Look look) { return look == Look::Treat || look == Look::Diet || look == Look::Coin; }

// Buttons it knows, by the last part of their path, in the order it prefers them.
const std::vector<std::string>& GoOnButtons() {
    static const std::vector<std::string> names = {"AcceptButton", "TapToPlay",  "ContinueButton", "RetryButton",
                                                   "NoThanks",     "Refuse",         "CloseButton",  "NextLevelButton",
                                                   "BackButton"};
    return names;
}
// Buttons it leaves alone: they lead out of the game (a web page, the store page) or into the
// building game.
std::string Leaf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
bool Avoided(const game::ShownButton& b) {
    const std::string leaf = Leaf(b.path);
    for (const char* part : {"PolicyButton", "ConfirmButton", "RoomButton", "Star"})
        if (leaf.find(part) != std::string::npos) return true;
    return false;
}

// What a seasoned player knows of a hazard: the size from which she passes it (or smashes it),
// and the size above which it is her undoing. 0 and 99: no such limit.
struct Lesson {
    int heavyFrom = 0;
    int lightUpTo = 99;
    bool lateral = false;  // it stands in part of the road only: she can go round it
    bool sweeps = false;   // it moves across: waiting lets it pass
};
Lesson LessonOf(Look look) {
    switch (look) {
        case Look::GlassPane: return {5, 99, false, false};
        case Look::BrickWall: return {7, 99, false, false};
        case Look::IronBars: return {6, 99, false, false};
        case Look::Pit: return {0, 7, false, false};
        case Look::GlassFloor: return {0, 9, false, false};
        case Look::DownFan: return {3, 99, false, false};
        case Look::Barrier: return {99, 99, true, false};
        case Look::Slab: return {8, 99, true, true};
        case Look::Spinner: return {6, 99, true, true};
        case Look::Rival: return {4, 99, true, false};
        case Look::PunchGirl: return {99, 99, true, true};
        default: return {};
    }
}

}  // namespace

bool ParseStyle(const std::string& name, Style& style) {
    if (name == "good") style = Style::Good;
    else if (name == "poor") style = Style::Poor;
    else return false;
    return true;
}

const char* StyleName(Style style) { return style == Style::Good ? "good" : "poor"; }

Bot::Bot(Style style, std::uint64_t seed) : _style(style), _random(seed ^ 0x5eedb07ULL) {
    if (style == Style::Good)
        _skill = {0.05, 0.35, 0.6f, 30, 0.05f, 14, true, 8, true, true, 1.6f, 0, 0};
    else
        _skill = {0.3, 0.9, 0.2f, 10, 0.5f, 5, false, 3, false, false, 0.3f, 0.6, 0.2};
    _temper = _random();
}

float Bot::Random(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_random); }

void Bot::Down(engine::Vec2 at) {
    _at = at;
    _down = true;
    engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
}

void Bot::Up() {
    if (!_down) return;
    _down = false;
    engine::Input::QueuePointer({0, engine::PointerEventType::Up, _at});
}

void Bot::MoveTo(engine::Vec2 at) {
    if (!_down || at == _at) return;
    _at = at;
    engine::Input::QueuePointer({0, engine::PointerEventType::Move, at});
}

void Bot::Tap(engine::Vec2 at) {
    Up();
    engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
    engine::Input::QueuePointer({0, engine::PointerEventType::Up, at});
    _at = at;
}

void Bot::Fault(const std::string& what) {
    engine::Log::Warning("autoplay: " + what);
    _faults.push_back(what);
}

void Bot::BeforeFrame() {
    engine::World* world = engine::World::Current();
    if (!world || _gaveUp) return;
    _now = world->GetClock().unscaledTime;
    const Observation& last = _eyes.Last();
    const bool running = last.panel == kGamePlay || last.panel == kFight;
    // During a run the eyes follow the track at the player's pace and her every frame; the buttons
    // matter only on the screens around the run (and the fight's tap zone).
    _glanced = _now >= _nextGlance;
    if (_glanced) {
        _eyes.Look(last.panel != kGamePlay);
        _nextGlance = _now + (running ? _skill.glanceEvery : 0.1);
    } else {
        _eyes.Follow();
    }
    const Observation& seen = _eyes.Last();
    _level = seen.level;
    if (seen.panel != _lastPanel) {
        if (seen.panel == static_cast<int>(game::PanelId::LosePanel)) Learn(_lastPanel == kFight);
        _lastPanel = seen.panel;
        _panelSince = _now;
    }
    if (seen.advert.showing) {
        Up();
        Menus(seen);
        return;
    }
    if (seen.panel == kGamePlay) Run(seen);
    else if (seen.panel == kFight) Fight(seen);
    else Menus(seen);
}

void Bot::Menus(const Observation& seen) {
    Up();
    _reportedStuck = false;
    if (_now - _panelSince < _skill.reaction || _now < _nextTap) return;
    // An advert: its close control once it shows.
    if (seen.advert.showing) {
        if (!seen.advert.closable) return;
        for (const game::ShownButton& b : seen.buttons)
            if (b.panel < 0 && Leaf(b.path).find("lose") != std::string::npos) {
                Tap(b.Centre());
                _nextTap = _now + _skill.reaction;
                return;
            }
        return;
    }
    if (Shop(seen)) return;
    const game::ShownButton* pick = nullptr;
    for (const std::string& name : GoOnButtons()) {
        for (const game::ShownButton& b : seen.buttons)
            if (Leaf(b.path).find(name) != std::string::npos && !Avoided(b)) {
                pick = &b;
                break;
            }
        if (pick) break;
    }
    // A screen it does not know: after a while, any button that keeps it in the game.
    if (!pick && _now - _panelSince > 6)
        for (const game::ShownButton& b : seen.buttons)
            if (!Avoided(b)) {
                pick = &b;
                break;
            }
    if (!pick) {
        if (_now - _panelSince > 30 && !seen.buttons.empty()) {
            Fault("no way on from " + (seen.panel >= 0 ? engine::EnumName(static_cast<game::PanelId>(seen.panel)) : "the screen"));
            _gaveUp = true;
        }
        return;
    }
    // The same button again and again with nothing happening: a dead button.
    if (pick->path == _lastPress && _now - _pressedAt < 30) {
        if (++_samePresses == 4) Fault("the button " + pick->path + " does nothing");
        if (_samePresses >= 8) {
            _gaveUp = true;
            return;
        }
    } else {
        _samePresses = 0;
    }
    _lastPress = pick->path;
    _pressedAt = _now;
    Tap(pick->Centre() + engine::Vec2{Random(-4, 4), Random(-4, 4)});
    _nextTap = _now + std::max(1.0, _skill.reaction * 2);
}

bool Bot::Shop(const Observation& seen) {
    if (seen.panel == kStore) {
        // Into the store for a skin: the buy button takes a tap only while one is affordable.
        const game::ShownButton* buy = seen.Button("CustomOpenStoreItemButton");
        if (!buy || _skinBought) return false;  // the close button is next
        _skinBought = true;
        ++_purchases;
        engine::Log::Line("autoplay: buys a skin with " + std::to_string(seen.coins) + " coins before level " +
                          std::to_string(seen.level));
        Tap(buy->Centre());
        _nextTap = _now + kRouletteWait;
        return true;
    }
    if (seen.panel != kStart || _shoppedIn == seen.level) return false;
    // A moment to take in the screen (its buttons settle in) before choosing.
    if (_now - _panelSince < kLookAround) return true;
    _shoppedIn = seen.level;
    const bool good = _style == Style::Good;
    // Now and then a look at the skins, once there may be coins enough for one.
    const bool toStore = good ? seen.level % kStoreEvery == 0 : Random(0, 1) < 0.15f;
    if (const game::ShownButton* store = seen.Button("BadgeNotification"); store && toStore) {
        _skinBought = false;
        Tap(store->Centre());
        _nextTap = _now + _skill.reaction * 2;
        return true;
    }
    // One lit upgrade card a visit: a practised player every time, in turn; a beginner when it
    // feels like it, whichever.
    std::vector<const game::ShownButton*> lit;
    for (const char* card : kUpgradeCards)
        if (const game::ShownButton* b = seen.Button(card)) lit.push_back(b);
    if (lit.empty() || (!good && Random(0, 1) > 0.15f)) return false;
    const game::ShownButton* card = good ? lit[std::size_t(_purchases) % lit.size()]
                                         : lit[std::size_t(Random(0, float(lit.size()) - 0.01f))];
    ++_purchases;
    engine::Log::Line("autoplay: buys the " + card->text + " upgrade with " + std::to_string(seen.coins) +
                      " coins before level " + std::to_string(seen.level));
    Tap(card->Centre());
    _nextTap = _now + _skill.reaction * 2;
    return true;
}

void Bot::Run(const Observation& seen) {
    const Heroine& her = seen.heroine;
    if (!her.seen) {
        Up();
        return;
    }
    _samePresses = 0;
    WatchProgress(seen);
    // The hazard she is at: what a loss would be blamed on.
    if (_glanced && her.pose != Pose::Down)
        for (const Sighting& s : seen.ahead)
            if (!IsFood(s.look) && s.ahead < 1.5f && s.ahead + s.depth > -1.0f) {
                _lastHazard = s.look;
                _sawHazard = true;
                break;
            }
    if (seen.tapBar) {
        Pump(seen);
        return;
    }
    switch (her.pose) {
        case Pose::Down:
        case Pose::Finished:
            Up();
            return;
        case Pose::OnBeam:
            Balance(seen);
            return;
        case Pose::FinishRun:
        case Pose::Rolling:
        case Pose::Sliding:
            if (!_down) Down({seen.screenWidth * 0.5f, seen.screenHeight * 0.3f});
            return;
        default:
            Steer(seen);
    }
}

bool Bot::Knows(Look look) const {
    if (_style == Style::Good) return true;
    const auto it = _known.find(look);
    return it != _known.end() && _level < it->second + kBeginnerMemory;
}

void Bot::Learn(bool fight) {
    // A beginner who lost twice the same way starts to see why, and forgets it a few levels on.
    if (fight || !_sawHazard) return;
    _sawHazard = false;
    if (Knows(_lastHazard)) return;
    if (++_losses[_lastHazard] >= 2) {
        _losses[_lastHazard] = 0;
        _known[_lastHazard] = _level;
        engine::Log::Line(std::string("autoplay: learned what a ") + LookName(_lastHazard) + " asks of her size");
    }
}

bool Bot::Tempted(const Sighting& food) const {
    // Whether this dish draws a careless eye whatever the plan: the same answer at every glance.
    if (_skill.temptation <= 0 || !food.entity) return false;
    std::uint64_t h = food.entity->InstanceId() ^ _temper;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return double(h % 10000) / 10000.0 < _skill.temptation;
}

float Bot::FoodValue(const Observation& seen, const Sighting& food) const {
    if (food.look == Look::Coin) return 0.3f;
    const float size = seen.heroine.size;
    if (food.look == Look::Treat && Tempted(food)) return 1.0f;
    // The size it wants: right for the first size-testing hazard beyond this dish that it knows of.
    int heavy = 0, light = 99;
    for (const Sighting& s : seen.ahead) {
        if (s.ahead <= food.ahead || !Knows(s.look)) continue;
        const Lesson l = LessonOf(s.look);
        if (l.heavyFrom == 0 && l.lightUpTo == 99) continue;
        if (l.lateral && !Blocks(seen, s)) continue;
        heavy = std::max(heavy, l.heavyFrom == 99 ? 0 : l.heavyFrom);
        light = std::min(light, l.lightUpTo);
        break;
    }
    if (heavy == 0 && light == 99 && !_skill.plansSize) return food.look == Look::Treat ? 1.0f : -0.4f;  // what looks tasty
    const float after = size + float(food.amount);
    if (light < 99) {
        // Something ahead punishes weight: get down to it, but no lower than the rest asks.
        if (size > float(light)) return food.amount < 0 ? 2.0f : -2.0f;
        if (after > float(light) + 0.5f) return -2.0f;
        return food.amount > 0 ? 0.6f : -0.6f;
    }
    if (size >= seen.heroine.sizeMax && food.amount > 0) return 0.1f;  // full: it does not matter
    return food.amount > 0 ? (size < float(heavy) ? 2.0f : 1.0f) : -1.5f;
}

// Whether a hazard standing in part of the road would stop her as she is.
bool Bot::Blocks(const Observation& seen, const Sighting& hazard) const {
    const Lesson l = LessonOf(hazard.look);
    if (!l.lateral) return false;
    // Anyone keeps off a wall; what a rival or a slab does to a small heroine takes learning.
    if (!Knows(hazard.look)) return hazard.look == Look::Barrier;
    return seen.heroine.size < float(l.heavyFrom);
}

float Bot::ChooseLane(const Observation& seen) {
    const float x = seen.heroine.position.x;
    float best = x, bestScore = -1e9f;
    for (float lane = -kRoadEdge; lane <= kRoadEdge + 1e-3f; lane += 0.3f) {
        float score = -0.08f * std::fabs(lane - x);
        for (const Sighting& s : seen.ahead) {
            if (s.ahead > _skill.horizon || s.ahead + s.depth < -0.3f) continue;
            const float near = 1.0f / (1.0f + std::max(0.0f, s.ahead) / 4.0f);
            if (IsFood(s.look)) {
                if (std::fabs(lane - s.Centre()) < kReach) score += near * FoodValue(seen, s);
            } else if (Blocks(seen, s)) {
                // Where it will be when she gets there.
                const float lead = std::max(0.0f, s.ahead) / 5.0f;
                const float drift = _skill.waitsForSweepers ? s.driftX * lead : 0.0f;
                if (lane > s.left + drift - kMargin && lane < s.right + drift + kMargin) score -= 12 * near;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = lane;
        }
    }
    return best;
}

void Bot::Steer(const Observation& seen) {
    const engine::Vec2 grip{seen.screenWidth * 0.5f, seen.screenHeight * 0.3f};
    if (_now < _waitUntil) {
        Up();
        return;
    }
    if (!_down) {
        Down(grip);
        return;
    }
    if (_glanced) {
        _aim = ChooseLane(seen) + Random(-_skill.wobble, _skill.wobble);
        // Nowhere to go with a sweeping hazard just ahead: stand and let it pass.
        if (_skill.waitsForSweepers)
            for (const Sighting& s : seen.ahead) {
                if (s.ahead > 2.5f || s.ahead + s.depth < 0) continue;
                const Lesson l = LessonOf(s.look);
                if (l.sweeps && Blocks(seen, s) && _aim > s.left - kMargin && _aim < s.right + kMargin) {
                    _waitUntil = _now + 0.25;
                    Up();
                    return;
                }
            }
    }
    // The finger near a screen edge has no room left: lift it and take a fresh grip in the middle.
    if (_at.x < seen.screenWidth * 0.15f || _at.x > seen.screenWidth * 0.85f) {
        Up();
        Down(grip);
        return;
    }
    const float gap = std::clamp(_aim, -kRoadEdge, kRoadEdge) - seen.heroine.position.x;
    const float drag = std::clamp(gap * _skill.steerGain / kUnitsPerPixel, -_skill.maxDrag, _skill.maxDrag);
    if (std::fabs(drag) >= 0.5f) MoveTo({_at.x + std::round(drag), grip.y});
}

void Bot::Balance(const Observation& seen) {
    const engine::Vec2 grip{seen.screenWidth * 0.5f, seen.screenHeight * 0.3f};
    if (!_down) {
        Down(grip);
        return;
    }
    // A beginner notices her lean only now and then, and then corrects it all at once.
    if (_now < _leanTime + _skill.beamEvery) return;
    const float lean = seen.heroine.lean;
    const double dt = std::max(1e-3, _now - _leanTime);
    const float rate = float((lean - _lastLean) / dt);
    _lastLean = lean;
    _leanTime = _now;
    // Leaning one way: drag the other way to bring her back, harder the faster she tips.
    float drag = _skill.beamGain * (lean + 0.25f * rate);
    if (_style == Style::Poor) drag += Random(-10, 10);
    drag = std::clamp(drag, -_skill.maxDrag * 2, _skill.maxDrag * 2);
    if (_at.x + drag < seen.screenWidth * 0.1f || _at.x + drag > seen.screenWidth * 0.9f) {
        // No room for the finger: a quick fresh grip costs less than falling.
        Up();
        Down(grip);
        return;
    }
    if (std::fabs(drag) >= 0.5f) MoveTo({_at.x + std::round(drag), grip.y});
}

void Bot::Pump(const Observation& seen) {
    if (_now < _nextTap) {
        if (_down && _now >= _nextTap - 0.5 / _skill.tapsPerSecond) Up();
        return;
    }
    const float jitter = _style == Style::Poor ? Random(0.6f, 1.8f) : Random(0.9f, 1.1f);
    _nextTap = _now + jitter / _skill.tapsPerSecond;
    Up();
    Down({seen.screenWidth * Random(0.4f, 0.6f), seen.screenHeight * Random(0.25f, 0.4f)});
}

void Bot::Fight(const Observation& seen) {
    const FightDial& dial = seen.dial;
    if (!dial.shown) {
        Up();
        _dialSince = -1;
        return;
    }
    const game::ShownButton* zone = nullptr;
    for (const game::ShownButton& b : seen.buttons)
        if (b.panel == kFight) zone = &b;
    if (!zone) return;
    if (_dialSince < 0) {
        _dialSince = _now;
        _arrowTime = _now;
        _lastArrow = dial.arrow;
        return;
    }
    const double dt = _now - _arrowTime;
    if (dt > 0) _arrowSpeed = float((dial.arrow - _lastArrow) / dt);
    _lastArrow = dial.arrow;
    _arrowTime = _now;
    if (_now - _dialSince < _skill.reaction || _now < _nextTap) return;
    if (!_skill.timesArrow) {
        // A beginner taps when it feels like it.
        if (Random(0, 1) < 0.08f) {
            Tap(zone->Centre());
            _nextTap = _now + 1.0;
        }
        return;
    }
    // The best sector, and whether the arrow will be well inside it a frame from now.
    int best = -1;
    for (std::size_t i = 0; i < dial.percents.size() && i < dial.markers.size(); ++i)
        if (best < 0 || dial.percents[i] > dial.percents[std::size_t(best)]) best = int(i);
    if (best < 0) return;
    const float upper = best == 0 ? 90.0f : dial.markers[std::size_t(best) - 1];
    const float lower = dial.markers[std::size_t(best)];
    // A practised eye leads the arrow by the frame the tap takes.
    const float soon = dial.arrow + _arrowSpeed * float(1.0 / 60.0);
    const float margin = std::min(4.0f, (upper - lower) * 0.25f);
    if (soon > lower + margin && soon < upper - margin) {
        Tap(zone->Centre());
        _nextTap = _now + 0.8;
        _dialSince = -1;
    }
}

void Bot::WatchProgress(const Observation& seen) {
    const Heroine& her = seen.heroine;
    if (her.position.y < -60 && !_reportedFall) {
        _reportedFall = true;
        Fault("level " + std::to_string(seen.level) + ": she falls for ever at z " + std::to_string(int(her.position.z)));
    }
    if (her.pose == Pose::Down || her.pose == Pose::Finished || seen.tapBar) {
        _progressTime = _now;
        return;
    }
    if (her.position.z > _progressZ + 0.5f || her.position.z < _progressZ - 20) {
        _progressZ = her.position.z;
        _progressTime = _now;
        _reportedStuck = false;
        return;
    }
    if (_now - _progressTime > 20 && !_reportedStuck) {
        _reportedStuck = true;
        Fault("level " + std::to_string(seen.level) + ": no progress for 20 s at z " + std::to_string(int(her.position.z)) +
              " (" + PoseName(her.pose) + ")");
    }
    if (_now - _progressTime > 120) _gaveUp = true;
}

}  // namespace autoplay
