#pragma once
// A designer's preview of generated content: builds the tracks of levels 1..n in one process as
// consecutive play would (the catalogue's working state carries over, the completed-level count
// goes 0..n-1, the boss period and palettes follow the persisted switches) and prints one JSON
// array, a record per level with its segments in track order. Preferences are left untouched.
#include <iosfwd>
#include <string>

namespace game {

// Needs the current world with its content booted; it loads the game scene without running a
// frame and is meant to end the run. False with `error` set when the preview cannot run.
bool PrintTracks(int levels, std::ostream& out, std::string* error = nullptr);

// Lays (and removes) the tracks of the levels before `level` as consecutive play would, so that the
// level played next is the one a player meets there. Preferences are left untouched.
bool LayTracksBefore(int level, std::string* error = nullptr);

}  // namespace game
