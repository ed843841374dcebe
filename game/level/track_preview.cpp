/*
 * Builds the tracks of the first levels in the game scene, either to report them as JSON
 * (PrintTracks) or just to have run through them before a later level (LayTracksBefore). Both use
 * BuildTracks, which for each level in ascending order sets the completed count, selects the
 * palette, instantiates the level, passes its controller to a callback and destroys it.
 * ScratchPreferences surrounds the builds and redirects what they save. Failures come back as
 * false with a message in the optional error string.
 */
#include "game/level/track_preview.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <unistd.h>

#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/preferences.h"
#include "game/core/enums.h"
#include "game/core/game_events.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "game/level/palitra_manager.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// Points the preferences store at a scratch folder holding a copy of the current values, and
// back at the real one at the end, so the preview's writes never reach the player's file. The
// persisted values keep what the preview left in them (rebuilding them would write their defaults
// into the player's store); the preview is the last thing a run does.
class ScratchPreferences {
public:
    // The order matters: the folder and values are captured while the store still points at the
    // real file, then the store is moved and refilled, and Saves::Reload runs last, against the
    // copied values.
    ScratchPreferences() {
        engine::Preferences& prefs = engine::Preferences::Instance();
        // An empty string records that the store had no file, and the destructor then puts the
        // values back by hand.
        original_ = prefs.FilePath().empty() ? "" : fs::path(prefs.FilePath()).parent_path().string();
        snapshot_ = prefs.ToJson();
        std::error_code ec;
        // The process id keeps previews that run at the same time in separate folders. A folder
        // left behind under the same id is removed first, so the store starts without old values.
        scratch_ = fs::temp_directory_path(ec) / ("snack-sprint-preview-" + std::to_string(::getpid()));
        fs::remove_all(scratch_, ec);
        fs::create_directories(scratch_, ec);
        prefs.Load(scratch_.string());
        Restore(snapshot_);
        Saves::Reload();
    }
    ~ScratchPreferences() {
        engine::Preferences& prefs = engine::Preferences::Instance();
        if (!original_.empty()) {
            prefs.Load(original_);
        } else {
            // Restore only sets the keys it is given, so keys added by the preview would remain
            // without this deletion.
            prefs.DeleteAll();
            Restore(snapshot_);
        }
        // The preview's last writes go off the main thread: they land before their folder goes.
        engine::BackgroundWriter::Instance().Wait((scratch_ / engine::Preferences::kFileName).string());
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

private:
    static void Restore(const engine::Json& values) {
        engine::Preferences& prefs = engine::Preferences::Instance();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const engine::Json& v = it.value();
            // Integers are tested first because is_number is true for them too, and they would
            // otherwise come back as floats.
            if (v.is_number_integer()) prefs.SetInt(it.key(), v.get<int32_t>());
            else if (v.is_number()) prefs.SetFloat(it.key(), v.get<float>());
            else if (v.is_string()) prefs.SetString(it.key(), v.get<std::string>());
            else if (v.is_object() && v.contains("float")) {
                // JSON numbers cannot express NaN or infinity, so such a float is held as an
                // object with a text value: "nan" gives NaN, "-inf" minus infinity and any other
                // text plus infinity.
                std::string f = v["float"].get<std::string>();
                float x = f == "nan" ? std::numeric_limits<float>::quiet_NaN()
                                     : (f == "-inf" ? -1 : 1) * std::numeric_limits<float>::infinity();
                prefs.SetFloat(it.key(), x);
            }
        }
    }
    std::string original_;
    engine::Json snapshot_;
    fs::path scratch_;
};

// The result is false in every case, so a caller can set the message and leave in one statement. A
// null error drops the message.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

engine::Json Vec(const engine::Vec3& v) { return engine::Json::array({v.x, v.y, v.z}); }

engine::Json LevelRecord(int level, const LevelController* track) {
    engine::Json r = {{"level", level}};
    // A level without a controller gets the same keys as the others, filled with neutral values,
    // so a reader of the report finds one shape throughout.
    if (!track) {
        r.update({{"levelType", engine::EnumName(LevelType::Custom)}, {"finish", nullptr}, {"finishTemplate", -1},
                  {"targetLength", 0}, {"length", 0}, {"food", 0}, {"segments", engine::Json::array()}});
        return r;
    }
    r["levelType"] = engine::EnumName(track->GetLevelType());
    r["finish"] = track->IsFightFinish() ? "fight" : "regular";
    r["finishTemplate"] = track->FinishTemplateIndex();
    r["targetLength"] = track->SegmentFullLenght();
    r["length"] = track->SegmentCount();
    r["food"] = track->HealthEat();
    engine::Json segments = engine::Json::array();
    for (const PlacedSegment& p : track->PlacedSegments())
        segments.push_back({{"template", p.segment->Path()},
                            {"kind", engine::EnumName(p.info._segmentType)},
                            {"length", p.info._lenghtSegment},
                            {"food", p.info._assHealthSegment},
                            {"start", engine::EnumName(p.info._startEntrance)},
                            {"end", engine::EnumName(p.info._endEntrance)},
                            {"upper", p.upper},
                            {"position", Vec(p.position)}});
    r["segments"] = std::move(segments);
    return r;
}

// Lays the tracks of levels 1..levels one after the other in the game scene, handing each to
// `visit` before it is removed again.
bool BuildTracks(int levels, const std::function<void(int level, const LevelController*)>& visit, std::string* error) {
    engine::World* world = engine::World::Current();
    if (!world) return Fail(error, "the track preview needs a running world");
    if (!world->LoadScene(static_cast<int>(SceneName::Game))) return Fail(error, "the game scene did not load");
    LevelManager* manager = LevelManager::Instance();
    if (!manager || manager->LevelPool().empty()) return Fail(error, "the game scene has no level pool");
    const std::vector<std::string>& pool = manager->LevelPool();
    // The loop setting is obtained by letting the manager reflect its fields into a JSON object; a
    // missing key counts as 0.
    engine::Json managerFields;
    engine::Fields inspect(managerFields);
    manager->Reflect(inspect);
    const int loop = managerFields.value("_numberlevelLoop", 0);

    PalitraManager* palette = PalitraManager::Instance();
    // A scene without a palette manager gets one from content. If that fails too, palette stays
    // null and the tracks are built without a selection.
    if (!palette) {
        if (engine::Entity* e = engine::Instantiate("palettes/palitra_manager.json")) palette = e->GetComponent<PalitraManager>();
    }

    for (int n = 0; n < levels; ++n) {
        // The value is the number of levels already completed, so n = 0 builds level 1 and visit
        // receives n + 1. It must be set before SelectPalitra, which reads it to choose the
        // palette.
        Saves::LevelComplete().SetValue(n);
        if (palette) palette->SelectPalitra();
        const std::string& path = pool[static_cast<std::size_t>(LevelManager::PoolSlot(n, static_cast<int>(pool.size()), loop))];
        std::string loadError;
        auto level = engine::Assets::LoadTemplate(path, &loadError);
        if (!level) return Fail(error, loadError);
        engine::Entity* instance = engine::Instantiate(*level, {0, 0, 0}, engine::Quat{1, 0, 0, 0});
        if (!instance) return Fail(error, path + ": the level could not be created");
        // The controller is null for a level that has none, so visit must accept null. It must not
        // keep the pointer either, as the instance is destroyed right after.
        visit(n + 1, instance->GetComponent<LevelController>());
        // The level is removed at once so that the next one is not built beside it.
        world->DestroyImmediate(instance);
    }
    return true;
}

}  // namespace

bool PrintTracks(int levels, std::ostream& out, std::string* error) {
    if (levels < 1) return Fail(error, "the track preview needs at least one level");
    // Lives until the function returns, so the preferences are put back on the failure path as
    // well.
    ScratchPreferences scratch;
    engine::Json report = engine::Json::array();
    const bool built = BuildTracks(
        levels,
        [&](int level, const LevelController* track) {
            engine::Json record = LevelRecord(level, track);
            // The index is static and the next level's selection overwrites it, so it has to be
            // read inside the callback.
            record["palette"] = PalitraManager::Instance() ? engine::Json(PalitraManager::SelectIndexPalitra)
                                                           : engine::Json(nullptr);
            report.push_back(std::move(record));
        },
        error);
    // The report is written only once every level has been built; after a failure, out receives
    // nothing.
    if (!built) return false;
    out << report.dump(1) << '\n';
    return true;
}

bool LayTracksBefore(int level, std::string* error) {
    // Level 1 has no earlier tracks, so this succeeds without needing a world.
    if (level <= 1) return true;
    engine::World* world = engine::World::Current();
    if (!world) return Fail(error, "laying the earlier tracks needs a running world");
    // What the game scene keeps across loads (the level manager, the palettes) must not outlive
    // these builds: the run that follows starts its own.
    std::vector<engine::Entity*> kept;
    // The roots that exist before the builds are noted so that the ones added by them can be told
    // apart by address afterwards.
    world->ForEachRoot([&](engine::Entity& e) { kept.push_back(&e); });
    ScratchPreferences scratch;
    // For level 5 this builds tracks 1 to 4. The callback is empty because only the effects of
    // building them matter here.
    const bool built = BuildTracks(level - 1, [](int, const LevelController*) {}, error);
    std::vector<engine::Entity*> added;
    world->ForEachRoot([&](engine::Entity& e) {
        // Both conditions are needed: the root must be new, and it must sit in the persistent
        // scene, where it would survive the next scene load.
        if (std::find(kept.begin(), kept.end(), &e) == kept.end() && e.GetScene() == &world->PersistentScene())
            added.push_back(&e);
    });
    // Destruction waits until the walk over the roots has finished, so the set being walked does
    // not change underneath it.
    for (engine::Entity* e : added) world->DestroyImmediate(e);
    GameEvents::ForgetRecord();  // the run has not begun yet
    // The result is returned only now so that the cleanup above also runs after a failed build.
    return built;
}

}  // namespace game
