#pragma once
// What the autoplay bot sees: the game as a player's eyes take it in, and nothing more.
//
//   autoplay::Eyes eyes;
//   const autoplay::Observation& seen = eyes.Look();   // once per glance, between frames
//   for (const autoplay::Sighting& s : seen.ahead) ...
//
// - The heroine: where she is across the road, how she stands or moves (her pose), how far she
//   leans on a beam, and her size as the growth bar shows it.
// - The track ahead within the camera's view (inside the picture and nearer than the sight
//   distance): the pieces of road coming up by their kind, and every food item and hazard with its
//   place across the road (world x, the road runs from -3 to 3 along +z) and how far ahead it is.
//   Moving hazards also show which way they drift across.
// - The interface: the panel that is up, every button a finger could press now with its label and
//   what it does (its handler components: the icon a player recognises), the finish's tap bar, the
//   fight gate's swinging arrow with its dial, the advert on screen.
//
// Nothing here changes the game; the bot acts only by queuing pointer events (bot.h).
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/ui/shown_buttons.h"

namespace engine {
class Entity;
class Collider;
}  // namespace engine
namespace game {
class AssGrowUI;
class BeamLogic;
class TapGrowUI;
}  // namespace game

namespace autoplay {

// The look of a thing on the track.
enum class Look {
    Treat,        // food that makes her bigger (burger, cake, fries, hotdog)
    Diet,         // food that makes her smaller (broccoli, apple, cucumber)
    Coin,
    GlassPane,    // a pane across the road
    GlassFloor,   // a glass floor to run over
    BrickWall,
    IronBars,
    Barrier,      // a solid wall standing on the road (a lane wall)
    Gate,
    LowBar,       // a bar to crawl under
    Beam,         // the entry of a balance beam
    Springboard,  // the take-off of a jump (trampoline, slide, logs, fans)
    Kicker,       // the lip of a ramp's jump
    Pit,
    SideFan,      // wind blowing across the road
    DownFan,      // a fan blowing down on the road
    Treadmill,
    Slab,         // a sliding slab with a gap to slip through
    Spinner,      // a spinning arm sweeping the road
    Rival,        // a rival girl who bumps
    PunchGirl,    // a rival girl who runs at her to punch
};
const char* LookName(Look look);

struct Sighting {
    Look look = Look::Treat;
    float ahead = 0;      // from her to its near side along the track (negative once she is in it)
    float depth = 0;      // its extent along the track
    float left = 0, right = 0;  // its extent across the road
    float driftX = 0;     // its speed across the road (units per second) as seen between glances
    int amount = 0;       // food: how much it changes her size (a player knows each dish)
    std::string segment;  // the kind of the piece of road it stands on
    engine::Ref<engine::Entity> entity;  // which one it is, to follow it from glance to glance
    float Centre() const { return (left + right) * 0.5f; }
};

// A piece of road in view: its kind as the builder names it, from where to where along the track.
struct RoadPiece {
    std::string kind;
    float from = 0, to = 0;  // distances ahead of her
    bool raised = false;
};

enum class Pose { None, Standing, Running, Airborne, OnBeam, Rolling, Sliding, Crawling, Falling, Hit, Down, FinishRun, Finished };
const char* PoseName(Pose pose);

struct Heroine {
    bool seen = false;
    engine::Vec3 position{0, 0, 0};
    Pose pose = Pose::None;
    float lean = 0;   // sideways lean in degrees (positive: toward +x is up), as on the beam indicator
    float size = 0;   // the growth bar's reading: her health
    float sizeMin = 0, sizeMax = 0;  // the ends of the growth bar
};

struct FightDial {
    bool shown = false;
    float arrow = 0;                 // the arrow's angle, degrees (+ left of the top, - right)
    std::vector<float> markers;      // the marker needles' angles, in dial order
    std::vector<float> percents;     // the hit written on each sector of the dial
    int underArrow = -1;             // the sector the arrow points into, -1 for none
    float playerHealth = 0, rivalHealth = 0;  // the fighters' bars
};

struct Advert {
    bool showing = false;
    bool closable = false;
    engine::Vec2 close{0, 0};
};

struct Observation {
    double time = 0;  // seconds of the run (real time, as a person feels it)
    int screenWidth = 0, screenHeight = 0;
    Heroine heroine;
    std::vector<RoadPiece> road;     // nearest first
    std::vector<Sighting> ahead;     // nearest first
    int panel = -1;                  // the PanelId of the panel in front, -1 for none
    std::vector<game::ShownButton> buttons;
    bool tapBar = false;             // the finish's tap-to-pump bar is up
    bool beamIndicator = false;      // the balance indicator is up
    FightDial dial;
    Advert advert;
    int coins = 0;                   // the coin counter
    int level = 0;                   // the level number the start panel and the counters show
    const game::ShownButton* Button(const std::string& componentType) const;
};

// Takes a look at the current world. The list of things on the track is gathered again only when
// the level changes or now and then (food appears), so a glance stays cheap.
class Eyes {
public:
    explicit Eyes(float sightDistance = 42) : _sight(sightDistance) {}
    // `withInterface`: also read the buttons (dearer; the run needs them only at its ends).
    const Observation& Look(bool withInterface = true);
    // Between looks: only where she is and how she stands (the hand follows her every frame).
    void Follow();
    const Observation& Last() const { return _seen; }

private:
    struct Known {
        autoplay::Look look;
        int amount = 0;
        engine::Ref<engine::Entity> entity;
        engine::Ref<engine::Collider> collider;
        std::string segment;
    };
    struct Piece {
        std::string kind;
        float from = 0, to = 0;
        bool raised = false;
    };
    void Gather(engine::Entity& level);
    void SeeHeroine();
    void SeeTrack();
    void SeeInterface(bool withButtons);

    float _sight;
    Observation _seen;
    engine::Ref<engine::Entity> _level;
    engine::Ref<game::AssGrowUI> _growthBar;  // the interface's gauges, found with the level
    engine::Ref<game::TapGrowUI> _tapBar;
    engine::Ref<game::BeamLogic> _beamIndicator;
    std::vector<Known> _known;
    std::vector<Piece> _pieces;
    std::vector<std::pair<engine::Ref<engine::Entity>, float>> _lastX;  // drift between glances
    double _lastGlance = 0, _gathered = -1e9;
};

}  // namespace autoplay
