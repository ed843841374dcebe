/*
 * Turns the command line into an Options record and holds the help text that goes with it.
 * ParseOptions walks the arguments once from left to right and matches each against a chain of
 * literal names; an option with a separate value takes the next argument through one shared
 * helper. Whole numbers go through ParseInt, and the branch then applies its own range before
 * storing. The first malformed argument ends the walk with a message in *error, and whatever
 * earlier arguments stored stays in the record. --help and --version only set flags, so the rest
 * of the line is still checked.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace app {

// Adjacent literals join into one string, so each line carries its own \n. The names, ranges and
// defaults are typed by hand here and again in ParseOptions and Options; a change to an option has
// to be made in both places.
std::string Usage() {
    return "usage: snack-sprint [options]\n"
           "  --headless           no window: frames run on a virtual clock (60 per second)\n"
           "  --data-dir DIR       where preferences, saves and game.log live\n"
           "                       (default $XDG_DATA_HOME/snack-sprint or ~/.local/share/snack-sprint)\n"
           "  --assets DIR         the content folder to run on (default: the one the program was built with)\n"
           "  --seed N             seed of the random generator (runs repeat exactly)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds S          stop after S seconds of the run (the game clock stands still while paused)\n"
           "  --input FILE         scripted events: [{\"t\": s, \"type\": \"down\"|\"move\"|\"up\", \"x\": px, \"y\": px}],\n"
           "                       {\"t\": s, \"type\": \"key\"|\"key-down\"|\"key-up\", \"key\": \"Escape\"},\n"
           "                       {\"t\": s, \"type\": \"focus-lost\"|\"focus-gained\"|\"minimized\"|\"restored\"}\n"
           "  --state-out FILE     write a JSON snapshot of the game when the run ends\n"
           "  --screenshot FILE    write a PNG of the last frame (window runs only)\n"
           "                       (a requested file that could not be made: exit code 1)\n"
           "  --scene FILE         start with this scene file (e.g. scenes/showcase.json) instead of the start-up scene\n"
           "  --window WxH         window size in points (default: as you left it, else 9:16 fitting the screen;\n"
           "                       headless: the logical screen, 540x960)\n"
           "  --print-tracks N     print the generated tracks of levels 1..N as JSON (with --seed) and exit;\n"
           "                       writes no preferences\n"
           "  --level N            start at level N (N >= 1): the saved level progress becomes N - 1 and the\n"
           "                       tracks of the levels before it are laid first, as consecutive play would\n"
           "  --segments A,B,...   play a track of exactly these catalogue segments between a start segment and\n"
           "                       the finish connector; a name is a segment file (glass_a) or a kind (Glass)\n"
           "  --autoplay[=STYLE]   a bot plays through the pointer as a person would; STYLE good (default) or poor\n"
           "  --levels N           stop after N finished levels (won or lost); with --autoplay the run's record\n"
           "                       is the \"autoplay\" section of --state-out\n"
           "  --ads SETTINGS       the ad network's loads for this run: fill=0..1, latency=SECONDS,\n"
           "                       fail=0|1 (1: every load fails), countdown=SECONDS, e.g. fill=0.8,latency=0.3,fail=0\n"
           "  --remote-config SRC  fetch the remote configuration from this JSON file or http(s) address\n"
           "  --version            the game's version\n"
           "  --help               this text\n"
           "\n"
           "controls:\n"
           "  hold the left mouse button (or a finger)   run\n"
           "  drag left and right while holding           steer\n"
           "  click                                       buttons, and tap to play\n"
           "  F11 or Alt+Enter                            full screen on and off\n"
           "  Esc                                         pause and resume\n"
           "  leaving the window or minimising it pauses the game\n";
}

// Reads a whole decimal number and writes out only on success. strtoll skips leading spaces and
// takes a sign, so "+5" passes; "12x" and "1.5" fail.
static bool ParseInt(const char* s, long long& out) {
    // An empty string has to be refused here: strtoll would return 0 for it with end on the
    // terminator, which looks like a good number.
    if (!s || !*s) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // errno catches numbers beyond long long; a character left at end catches trailing text.
    if (errno || *end) return false;
    out = v;
    return true;
}

// Fields of options that are not given keep what the caller put in o. A repeated scalar option
// overwrites the earlier one: --seed 1 --seed 2 leaves 2. error is written without a check, so it
// must point to a string.
bool ParseOptions(int argc, char** argv, Options& o, std::string* error) {
    // Takes the next argument whatever it looks like, even one that starts with dashes. Null means
    // the line ended; the message is then already set and the caller only returns false.
    auto value = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            *error = std::string(name) + " needs a value";
            return nullptr;
        }
        // i is the loop's own counter, taken by reference: this moves it onto the value, and the
        // loop's ++i then steps past it.
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = nullptr;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!(v = value(i, "--data-dir"))) return false;
            if (!*v) {
                *error = "--data-dir needs a folder";
                return false;
            }
            o.dataDir = v;
        } else if (a == "--assets") {
            if (!(v = value(i, "--assets"))) return false;
            // An empty assetsDir means the built-in folder, so an explicit empty value is refused
            // instead of passing for an option not given.
            if (!*v) {
                *error = "--assets needs a folder";
                return false;
            }
            o.assetsDir = v;
        } else if (a == "--seed") {
            if (!(v = value(i, "--seed"))) return false;
            if (!ParseInt(v, n) || n < 0) {
                *error = "--seed takes a whole number 0 or more, not \"" + std::string(v) + "\"";
                return false;
            }
            // Negatives are already refused, so the cast keeps the value. The largest seed is the
            // largest long long, not the full unsigned range.
            o.seed = std::uint64_t(n);
        } else if (a == "--frames") {
            if (!(v = value(i, "--frames"))) return false;
            if (!ParseInt(v, n) || n < 0) {
                *error = "--frames takes a whole number 0 or more, not \"" + std::string(v) + "\"";
                return false;
            }
            // 0 is stored as a set optional, which stays distinct from no limit given.
            o.frames = n;
        } else if (a == "--seconds") {
            if (!(v = value(i, "--seconds"))) return false;
            char* end = nullptr;
            errno = 0;
            double s = std::strtod(v, &end);
            // strtod accepts "inf" and "nan" without an error, hence isfinite. !*v is needed
            // because an empty string also leaves end on the terminator. "2.5" and "1e3" pass.
            if (errno || *end || !*v || !std::isfinite(s) || s < 0) {
                *error = "--seconds takes a number of seconds, not \"" + std::string(v) + "\"";
                return false;
            }
            o.seconds = s;
        } else if (a == "--input") {
            if (!(v = value(i, "--input"))) return false;
            o.inputFile = v;
        } else if (a == "--state-out") {
            if (!(v = value(i, "--state-out"))) return false;
            o.stateOut = v;
        } else if (a == "--screenshot") {
            if (!(v = value(i, "--screenshot"))) return false;
            o.screenshot = v;
        } else if (a == "--scene") {
            if (!(v = value(i, "--scene"))) return false;
            o.scene = v;
        } else if (a == "--print-tracks") {
            if (!(v = value(i, "--print-tracks"))) return false;
            if (!ParseInt(v, n) || n < 1 || n > 100000) {
                *error = "--print-tracks takes a number of levels from 1, not \"" + std::string(v) + "\"";
                return false;
            }
            // The upper bound tested above keeps the narrowing to int exact; --level and --levels
            // rely on theirs in the same way.
            o.printTracks = int(n);
        } else if (a == "--level") {
            if (!(v = value(i, "--level"))) return false;
            if (!ParseInt(v, n) || n < 1 || n > 1000000) {
                *error = "--level takes a level number from 1, not \"" + std::string(v) + "\"";
                return false;
            }
            o.level = int(n);
        } else if (a == "--segments") {
            if (!(v = value(i, "--segments"))) return false;
            // A second --segments replaces the first list instead of adding to it.
            o.segments.clear();
            std::string list = v;
            // For "glass_a,Glass" the comma is at 7, so the first name is characters 0 to 6 and
            // start becomes 8; no further comma is found, and the rest, "Glass", is the last name.
            for (std::size_t start = 0;;) {
                const std::size_t comma = list.find(',', start);
                std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // Catches an empty list, a leading or doubled comma, and a trailing one, where
                // start equals the length and substr gives "". Whether a name exists is not
                // checked here.
                if (name.empty()) {
                    *error = "--segments takes names separated by commas, not \"" + list + "\"";
                    return false;
                }
                o.segments.push_back(name);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--autoplay" || a.rfind("--autoplay=", 0) == 0) {
            // rfind from position 0 can match only at the start, so it is a prefix test. The style
            // must follow an equals sign: in "--autoplay poor" the second word is read as an
            // option of its own. "--autoplay=" gives an empty style, which the next test refuses.
            o.autoplay = a == "--autoplay" ? "good" : a.substr(std::strlen("--autoplay="));
            if (o.autoplay != "good" && o.autoplay != "poor") {
                *error = "--autoplay takes the style good or poor, not \"" + o.autoplay + "\"";
                return false;
            }
        } else if (a == "--levels") {
            if (!(v = value(i, "--levels"))) return false;
            if (!ParseInt(v, n) || n < 1 || n > 1000000) {
                *error = "--levels takes a number of levels from 1, not \"" + std::string(v) + "\"";
                return false;
            }
            o.levels = int(n);
        } else if (a == "--ads") {
            if (!(v = value(i, "--ads"))) return false;
            std::string why;
            // The parser writes straight into the ads settings; its reason is put behind the
            // option's name.
            if (!engine::ParseAdOverrides(v, o.services.ads, &why)) {
                *error = "--ads: " + why;
                return false;
            }
        } else if (a == "--remote-config") {
            if (!(v = value(i, "--remote-config"))) return false;
            if (!*v) {
                *error = "--remote-config needs a file or an address";
                return false;
            }
            o.services.remoteConfig = v;
        } else if (a == "--window") {
            if (!(v = value(i, "--window"))) return false;
            int w = 0, h = 0;
            char tail = 0;
            // %c picks up anything after the height: "540x960" converts two fields and passes,
            // "540x960p" converts three and "540" one, and both fail. Each side must lie in
            // 64..16384.
            if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
                *error = "--window takes WIDTHxHEIGHT, e.g. 540x960, not \"" + std::string(v) + "\"";
                return false;
            }
            o.width = w;
            o.height = h;
            // The default size is also 540x960, so only this flag tells a requested size from an
            // untouched one.
            o.windowGiven = true;
        } else {
            *error = "unknown option \"" + a + "\"";
            // Bare words end here too, as there are no positional arguments.
            return false;
        }
    }
    return true;
}

}  // namespace app
