#pragma once
// The command line of snack-sprint.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/services_system.h"

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;
    std::string assetsDir;  // empty: the folder compiled into the program
    std::optional<std::uint64_t> seed;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::string inputFile;
    std::string stateOut;
    std::string screenshot;
    std::string scene;  // start this scene file instead of build index 0
    int width = 540, height = 960;
    bool windowGiven = false;  // --window: this size, not the remembered one
    std::optional<int> printTracks;  // print the tracks of levels 1..N as JSON and exit
    std::optional<int> level;        // start at this level (the saved progress becomes N - 1)
    std::vector<std::string> segments;  // play a track of exactly these catalogue segments
    std::string autoplay;               // the bot's style ("good", "poor"); empty: no bot
    std::optional<int> levels;          // stop after this many finished levels
    engine::ServiceCommandLine services;  // --ads, --remote-config
};

// False with `error` for anything malformed (the caller prints the usage and exits 2).
bool ParseOptions(int argc, char** argv, Options& out, std::string* error);
std::string Usage();

}  // namespace app
