/*
 * Assets() writes the JSON content to a temporary folder the first time it is called, and each
 * test then builds its own world over that folder. Visit() loads the scene if it is not loaded
 * yet, replaces the instance of world.json and fills the location and heroine pointers. MoveTo,
 * Building, State and Button dereference those pointers, so a test calls Visit() before any of
 * them. What happened is read back from the shown entities, the logged events, the collected log
 * lines and the saved record.
 */
#pragma once
// A small meta world for the meta-game's tests: one location of two levels on a floor, the plots
// of its buildings, the build button and a heroine without a joystick who is moved by hand.
//
//   level 0: Free (0 coins, pre-built), Tut (50, the tutorial building), Cheap (100), Late (10, opens at level 7)
//   level 1: TwinA and TwinB (20 each, a pair; their plots overlap), Last (30)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/core/saves/serializer.h"
#include "game/meta/build_button.h"
#include "game/meta/building_component.h"
#include "game/meta/building_state.h"
#include "game/meta/location_component.h"
#include "game/meta/meta_game_controller.h"
#include "game/meta/player_meta.h"
#include "game/services/events_analytics.h"
#include "support/analytics_events.h"
#include "support/test_world.h"

namespace game::meta_test {

// Builds the JSON of one plot by pasting `name` into the entity name and into each reference path.
// The paths start at "Buildings/", so the result has to sit under an entity of that name, and plot
// names must differ. `extra` lands right after the analytics name, so it must be empty or begin
// with a comma. The trigger is 1.6 wide: TwinA at x 0 reaches 0.8 and TwinB at x 1 begins at 0.2,
// which makes them overlap.
inline std::string Plot(const char* name, const char* analytics, float x, float z, const char* extra = "") {
    return std::string(R"({ "name": ")") + name + R"(", "transform": { "position": [)" + std::to_string(x) + ", 0, " +
           std::to_string(z) + R"(] },
      "components": [ { "type": "BoxCollider", "size": [1.6, 2, 1.6], "center": [0, 1, 0], "isTrigger": true },
        { "type": "BuildingComponent", "_name": ")" + analytics + "\"" + extra + R"(,
          "_lockBuilding": { "ref": "Buildings/)" + name + R"(/Lock" }, "_unlockBuilding": { "ref": "Buildings/)" + name + R"(/Unlock" },
          "_textBuild": { "ref": "Buildings/)" + name + R"(/Unlock/Price#TextMesh" },
          "_textBuildOpen": { "ref": "Buildings/)" + name + R"(/Lock/Level#TextMesh" },
          "_activeQuad": { "ref": "Buildings/)" + name + R"(/Unlock/PadOn" }, "_deactiveQuad": { "ref": "Buildings/)" + name + R"(/Unlock/PadOff" },
          "_worldTutorial": { "ref": "Buildings/)" + name + R"(/Pointer" } } ],
      "children": [
        { "name": "Lock", "active": false, "children": [ { "name": "Level", "components": [ { "type": "TextMesh" } ] } ] },
        { "name": "Unlock", "children": [ { "name": "Price", "components": [ { "type": "TextMesh" } ] },
                                           { "name": "PadOn" }, { "name": "PadOff", "active": false } ] },
        { "name": "Pointer", "active": false },
        { "name": "Model", "components": [ { "type": "Builnding" } ], "children": [ { "name": "Piece" } ] } ] })";
}

// The static is initialised by the lambda on the first call, and later calls return the same path.
// All tests in the process therefore share these files: a test that changed one would change it
// for those that follow.
inline std::string Assets() {
    static const std::string dir = [] {
        std::string d = test::MakeTempDir("meta-assets");
        // The empty names hold places in the list, which keeps UI, Road and Player at positions 5,
        // 6 and 7, counted from 0.
        test::WriteFile(d, "physics.json", R"({ "type": "PhysicsSettings", "layers": ["Default", "", "", "", "", "UI", "Road", "Player",
            "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""], "gravity": [0, -9.81, 0] })");
        // Makes one building entry. The tutorial key is written only when it is true, so the other
        // entries also cover the case of a missing key.
        auto e = [](int id, const char* name, int cost, int open, bool tutorial = false) {
            return std::string(R"({ "_id": )") + std::to_string(id) + R"(, "_name": ")" + name + R"(", "_cost": )" + std::to_string(cost) +
                   R"(, "_levelOpen": )" + std::to_string(open) + (tutorial ? R"(, "_isTutorial": true)" : "") +
                   R"(, "_entities": [ { "_name": ")" + name + R"(" } ] })";
        };
        // Ids start again from 0 on each level, so a building is identified by level and id
        // together: (0, 1) is Tut and (1, 1) is TwinB. The names have to match those given to
        // Plot() below.
        test::WriteFile(d, "loc.json", R"({ "type": "Location", "_id": "test", "_name": "Test", "_levels": [
            { "_level": 0, "_entityData": [ )" + e(0, "Free", 0, 0) + ", " + e(1, "Tut", 50, 0, true) + ", " + e(2, "Cheap", 100, 0) + ", " +
                                              e(3, "Late", 10, 7) + R"( ] },
            { "_level": 1, "_entityData": [ )" + e(0, "TwinA", 20, 0) + ", " + e(1, "TwinB", 20, 0) + ", " + e(2, "Last", 30, 0) + R"( ] } ] })");
        test::WriteFile(d, "other.json", R"({ "type": "Location", "_id": "other", "_levels": [
            { "_level": 0, "_entityData": [ )" + e(0, "Free", 0, 0) + R"( ] } ] })");
        // The floor box is 1 thick and centred at y -0.5, so its top lies at y 0, the height at
        // which MoveTo places the heroine. Plots in the first row stand 4 apart with triggers 1.6
        // wide, leaving gaps of 2.4 where she touches none. The twins name each other as clones,
        // so a change to one reference needs the same change in the other.
        test::WriteFile(d, "world.json", R"({ "type": "Template", "root": { "name": "World",
            "components": [ { "type": "LocationComponent", "_location": { "asset": "loc.json" },
                              "_buildButton": { "ref": "BuildButton#BuildButtonComponent" } } ],
            "children": [
              { "name": "Floor", "layer": "Road", "transform": { "position": [0, -0.5, 0] },
                "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
              { "name": "BuildButton", "components": [ { "type": "BuildButtonComponent", "_buttonBuy": { "ref": "BuildButton/Button#Button" } } ],
                "children": [ { "name": "Button", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Button" } ] } ] },
              { "name": "Buildings", "children": [ )" +
                            Plot("Free", "free", 0, 0) + ", " + Plot("Tut", "tut", 4, 0, R"(, "_isTutorialBuild": true)") + ", " + Plot("Cheap", "cheap", 8, 0) + ", " +
                            Plot("Late", "late", 12, 0) + ", " +
                            Plot("TwinA", "twin", 0, 8, R"(, "_cloneBuilding": { "ref": "Buildings/TwinB#BuildingComponent" })") + ", " +
                            Plot("TwinB", "twin", 1, 8, R"(, "_cloneBuilding": { "ref": "Buildings/TwinA#BuildingComponent" })") + ", " +
                            Plot("Last", "last", 8, 8) + R"( ] },
              { "name": "Door", "transform": { "position": [-8, 0, 0] },
                "components": [ { "type": "BoxCollider", "size": [1.5, 2, 1.2], "center": [0, 1, 0], "isTrigger": true },
                                { "type": "ExitMetaGame", "_glowDoor": { "ref": "Door/Glow" }, "_tutorialFinger": { "ref": "Door/Finger" },
                                  "_deactiveDoor": [ { "ref": "Door/Sign" } ] } ],
                "children": [ { "name": "Glow", "active": false }, { "name": "Finger", "active": false }, { "name": "Sign", "active": false } ] } ] } })");
        // With 4 here, the entry button is locked while LevelComplete is 3 and opens when it
        // reaches 4.
        test::WriteFile(d, "settings.json", R"({ "type": "GameSettings", "_levelOpenMeta": 4 })");
        // The heroine belongs to the scene and not to world.json, so she outlives a change of
        // location. She starts at z -6, well clear of the first row of triggers, which begins at z
        // -0.8. Her rotation is frozen to keep the capsule upright.
        test::WriteFile(d, "scenes/meta.json", R"({ "type": "Scene", "entities": [
            { "name": "MetaGameController", "components": [ { "type": "MetaGameController" } ] },
            { "name": "Settings", "components": [ { "type": "GameSettingsManager", "_gameSettings": { "asset": "settings.json" } } ] },
            { "name": "Entry", "children": [
              { "name": "LocationManager", "components": [ { "type": "LocationManager", "_locations": [ { "asset": "loc.json" }, { "asset": "other.json" } ] } ] },
              { "name": "Button",
                "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" },
                  { "type": "OpenLocationButton", "_mapManager": { "ref": "Entry/LocationManager#LocationManager" }, "_labelBtn": { "ref": "Entry/Button/Label#Text" } },
                  { "type": "LocationNotification", "_locationManager": { "ref": "Entry/LocationManager#LocationManager" }, "_attention": { "ref": "Entry/Button/Badge" } } ],
                "children": [ { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] }, { "name": "Badge", "active": false } ] } ] },
            { "name": "Heroine", "transform": { "position": [0, 0, -6] },
              "components": [ { "type": "Rigidbody", "mass": 1, "constraints": ["FreezeRotation"] }, { "type": "PlayerMetaController" } ],
              "children": [ { "name": "Collider", "components": [ { "type": "CapsuleCollider", "radius": 0.3, "height": 1.6, "center": [0, 0.8, 0] } ] } ] } ] })");
        // The meta scene is the only entry, which gives it the build index 0 that Visit() asks
        // for.
        test::WriteFile(d, "build.json", R"({ "type": "BuildSettings", "scenes": ["scenes/meta.json"] })");
        return d;
    }();
    return dir;
}

// The building events the analytics sender logged, as "building_enter", "building_exit 2",
// "complete cheap".
struct RecordingAnalytics {
    // Goes through the logged events in order and keeps just the three building events; other
    // names are dropped. A missing parameter falls back to a default and does not throw.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& e : test::LoggedEvents()) {
            const std::string name = e.value("name", "");
            const auto params = e.value("params", engine::AnalyticsParams::object());
            if (name == "building_enter") out.push_back(name);
            // dump() gives JSON text, so a number 2 becomes "2", while a string would keep its
            // quotes.
            if (name == "building_exit") out.push_back(name + " " + params.value("building", engine::AnalyticsParams()).dump());
            // The escaped bytes are a Cyrillic letter that looks like a Latin c. Typing the name
            // in plain letters would match nothing.
            if (name == "building_\xD1\x81omplete") out.push_back("complete " + params.value("building_number", ""));
        }
        return out;
    }
};

class MetaWorldTest : public ::testing::Test {
protected:
    MetaWorldTest() : world(test::TestWorldOptions{Assets()}) {}
    // A derived fixture with its own SetUp has to call this one first: it reloads the saves and
    // adds the analytics component before any visit can raise events.
    void SetUp() override {
        Saves::Reload();
        world->CreateEntity("EventsAnalytics")->AddComponent<EventsAnalytics>();
        logToken = engine::Log::AddListener([this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        // The listener captures `this` and writes to `lines`, so it must be gone before the
        // fixture is destroyed.
        engine::Log::RemoveListener(logToken);
    }
    // The scene and a fresh world (a new visit).
    void Visit() {
        // The scene is loaded once per test; later visits replace only the location. A failed
        // assertion here returns from Visit() alone, and the calling test goes on.
        if (!world->GetSceneByBuildIndex(0)) {
            ASSERT_TRUE(world->LoadScene(0));
        }
        // The old location is destroyed and a frame is run before the new one is made, because
        // both use the same entity names. Building pointers taken before this call are stale
        // afterwards. Saves are left untouched, so earlier builds carry over to the new visit.
        if (location) engine::Destroy(&location->GetEntity());
        world.Frames(1);
        engine::Entity* root = engine::Instantiate("world.json");
        ASSERT_NE(root, nullptr);
        location = root->GetComponent<LocationComponent>();
        heroine = world->FindObjectOfType<PlayerMetaController>();
        // She may still stand where the last visit left her, perhaps inside a trigger, so she is
        // put back at the start.
        MoveTo(0, -6);
        world.Frames(2);
    }
    // Places her at once (through the physics body) and lets the triggers notice.
    void MoveTo(float x, float z) {
        heroine->GetComponent<engine::Rigidbody>()->SetPosition({x, 0, z});
        world.Frames(3);
    }
    BuildingComponent* Building(const std::string& name) { return location->FindBuilding(name); }
    // Nothing is checked for null on the way, so the name must be one of the plots in world.json.
    BuildingState State(const std::string& name) { return Building(name)->GetBuilnding()->GetState(); }
    BuildButtonComponent* Button() { return location->BuildButton(); }
    // Compares whole lines; a part of a line does not match.
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // Pairs of level and entity id in the order of the record, so Free followed by Tut reads (0,
    // 0), (0, 1). No record gives an empty list, the same as a record without entries.
    std::vector<std::pair<int, int>> Saved() {
        std::vector<std::pair<int, int>> out;
        if (auto r = Serializer::Load<LocationSaveData>("test"))
            for (auto& e : r->Data) out.emplace_back(e.Level, e.EntityId);
        return out;
    }
    // The path starts at the building, as in "Unlock/PadOn"; an unknown path gives null.
    static engine::Entity* Child(BuildingComponent* b, const std::string& path) { return b->GetTransform().Find(path) ? &b->GetTransform().Find(path)->GetEntity() : nullptr; }

    // Declared first and so destroyed last, after `lines` and the other members are already gone.
    test::TestWorld world;
    RecordingAnalytics analytics;
    LocationComponent* location = nullptr;
    PlayerMetaController* heroine = nullptr;
    std::vector<std::string> lines;
    int logToken = 0;
};

}  // namespace game::meta_test
