#pragma once
// The autoplay bot: a player inside the program. Before every frame it glances at the game through
// its eyes (observation.h) and moves one finger: it queues pointer events in the same input queue
// a mouse or an --input script feeds, and never touches the game's state.
//
//   autoplay::Bot bot(autoplay::Style::Good, seed);
//   while (running) { bot.BeforeFrame(); world.Step(dt); }
//
// What it does: accepts the consent, taps to play, holds to run and drags to steer toward treats
// and away from diet food and the hazards it cannot pass (keeping her size right for what it sees
// coming), stands still to let a sweeping hazard pass, counter-steers on a beam, taps through the
// finish's pump phase, times its taps on the fight gate's arrow, closes adverts, continues from the
// win and lose screens and now and then buys an upgrade or a skin it can afford (a lit card, a lit
// buy button).
//
// Styles: `good` plays like a practised player; `poor` like a careless beginner (looks late, drags
// lazily and overshoots, grabs whatever food is near, taps the gate's arrow at random, pumps slowly).
// It also watches for faults a player would notice: a run that stops moving, a fall with no end, a
// button that does nothing. Faults() lists them; GaveUp() says the game cannot go on.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay/observation.h"

namespace autoplay {

enum class Style { Good, Poor };
// "good" or "poor"; false for anything else.
bool ParseStyle(const std::string& name, Style& style);
const char* StyleName(Style style);

class Bot {
public:
    Bot(Style style, std::uint64_t seed);

    // Looks (when it is time to) and queues this frame's pointer events.
    void BeforeFrame();

    const std::vector<std::string>& Faults() const { return _faults; }
    bool GaveUp() const { return _gaveUp; }
    Style GetStyle() const { return _style; }

private:
    struct Skill {
        double glanceEvery;   // seconds between looks at the track
        double reaction;      // seconds from seeing to acting on menus
        float steerGain;      // share of the gap closed per frame
        float maxDrag;        // pixels a frame
        float wobble;         // random error of the aimed lane, road units
        float horizon;        // how far ahead it plans, road units
        bool plansSize;       // keeps her size right for what comes
        float tapsPerSecond;  // during the pump phase
        bool timesArrow;      // waits for the best sector of the fight gate
        bool waitsForSweepers;  // stands still while a sweeping hazard blocks the way
        float beamGain;       // counter-steer per degree of lean
        double temptation;    // share of treats it goes for whatever it knows
        double beamEvery;     // seconds between looks at her lean on a beam
    };

    // The finger.
    void Down(engine::Vec2 at);
    void Up();
    void MoveTo(engine::Vec2 at);
    void Tap(engine::Vec2 at);

    // What to do, by what is on screen.
    void Menus(const Observation& seen);
    // On the start screen and in the store: buys an affordable upgrade or skin now and then.
    bool Shop(const Observation& seen);
    void Run(const Observation& seen);
    void Steer(const Observation& seen);
    void Balance(const Observation& seen);
    void Pump(const Observation& seen);
    void Fight(const Observation& seen);
    float ChooseLane(const Observation& seen);
    float FoodValue(const Observation& seen, const Sighting& food) const;
    bool Blocks(const Observation& seen, const Sighting& hazard) const;
    // What it knows of a hazard's rules (a practised player all of them; a beginner learns a rule
    // after losing to it twice, and keeps it for a few levels).
    bool Knows(Look look) const;
    bool Tempted(const Sighting& food) const;
    void Learn(bool fight);
    void WatchProgress(const Observation& seen);
    void Fault(const std::string& what);
    float Random(float lo, float hi);

    Style _style;
    Skill _skill;
    std::mt19937_64 _random;
    std::uint64_t _temper = 0;  // picks the treats that tempt it
    Eyes _eyes;

    bool _down = false;
    engine::Vec2 _at{0, 0};
    double _nextGlance = 0;
    bool _glanced = false;      // this frame brought a fresh look
    double _now = 0;
    float _aim = 0;             // the lane it steers for
    float _lastLean = 0;
    double _leanTime = 0;
    double _nextTap = 0;        // pump phase and menus
    int _lastPanel = -2;
    double _panelSince = 0;
    std::string _lastPress;     // the button pressed last, to tell a dead one
    double _pressedAt = -1;
    int _samePresses = 0;
    int _shoppedIn = -1;        // the level whose start screen it last shopped on
    int _purchases = 0;
    bool _skinBought = false;   // this visit to the store
    double _waitUntil = 0;      // standing still for a sweeper
    // The fight gate: what it learned of the dial by watching the arrow.
    float _lastArrow = 0;
    double _arrowTime = 0;
    float _arrowSpeed = 0;
    double _dialSince = -1;
    // Progress watch.
    double _progressTime = 0;
    float _progressZ = 0;
    bool _reportedStuck = false, _reportedFall = false;
    Look _lastHazard = Look::Treat;
    bool _sawHazard = false;
    std::map<Look, int> _losses;
    std::map<Look, int> _known;  // a beginner's lessons: the level each was learned in
    int _level = 0;
    std::vector<std::string> _faults;
    bool _gaveUp = false;
};

}  // namespace autoplay
