// snack-level-sweep: plays the first N generated levels headless, each twice (the finger held
// straight, and zig-zagging across the road), and reports where every run ends: lost, past the
// finish, or stuck or falling in some segment. Exit code 1 when any run ends stuck or falling.
//
//   build/release/tools/snack-level-sweep --levels 60 --seed 1 --jobs 6
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Handed to posix_spawn, so each game run inherits this tool's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Options {
    int levels = 60;
    unsigned long seed = 1;
    int jobs = 4;
    double seconds = 90;  // game time per run: far more than a level takes
    // Empty unless --game is given; main then derives the path from its own location.
    std::string game;
};

struct Job {
    int level = 0;
    std::string style;  // "straight" or "zigzag"
    fs::path dir;
    pid_t pid = -1;
};

std::string ZigZag(double seconds) {
    // Across the road and back every three seconds, in small moves as a finger would.
    Json events = Json::array({{{"t", 0.5}, {"type", "down"}, {"x", 270}, {"y", 400}}});
    // Ten moves of 6 take x from 270 to 330, where the step changes sign; twenty more reach 210,
    // where it turns again.
    double x = 270, dx = 6;
    for (double t = 0.6; t < seconds; t += 0.1) {
        x += dx;
        if (x >= 330 || x <= 210) dx = -dx;
        // Rounded to hundredths, so that the error from repeatedly adding 0.1 stays out of the
        // event times.
        events.push_back({{"t", std::round(t * 100) / 100}, {"type", "move"}, {"x", x}, {"y", 400}});
    }
    return events.dump();
}

bool Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

pid_t Launch(const Options& o, Job& job) {
    fs::create_directories(job.dir);
    // Consent given and the rate request made, so that the first tap starts every level.
    Write(job.dir / "prefs.json", R"({"PrivacyPolicy": 1, "RateUs": 1})");
    // The straight run has a single down event and no up, which leaves the finger held in place
    // for the whole run.
    Write(job.dir / "input.json", job.style == "straight"
                                      ? std::string(R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])")
                                      : ZigZag(o.seconds));
    std::vector<std::string> args = {o.game,
                                     "--headless",
                                     "--seed",
                                     std::to_string(o.seed),
                                     "--level",
                                     std::to_string(job.level),
                                     "--seconds",
                                     std::to_string(o.seconds),
                                     "--data-dir",
                                     (job.dir / "data").string(),
                                     "--input",
                                     (job.dir / "input.json").string(),
                                     "--state-out",
                                     (job.dir / "state.json").string()};
    fs::create_directories(job.dir / "data");
    // The game gets data/ as its data folder, so the preferences must be in there before the
    // process starts.
    fs::copy_file(job.dir / "prefs.json", job.dir / "data" / "prefs.json", fs::copy_options::overwrite_existing);
    std::vector<char*> argv;
    // These pointers reach into the strings of `args`, which must stay unchanged until the spawn;
    // the null after them ends the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (job.dir / "run.log").string();
    // Order matters: stdout is opened on the log first, then stderr is made a copy of it.
    // Reversed, stderr would go to this tool's own stdout.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // A failed spawn leaves pid unspecified, so it is set back to -1, which main records as a run
    // that could not start.
    if (posix_spawn(&pid, o.game.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Outcome {
    std::string how;  // lost, finish, stuck, falling, failed
    std::string where;
    std::string line;
};

// Judges a run purely from the snapshot it left, so it must be called only after the process has
// ended. The exit status plays no part.
Outcome Judge(const Job& job) {
    Outcome out;
    std::ifstream in(job.dir / "state.json");
    // With exceptions off, a missing or malformed file yields a discarded value, reported below as
    // a failed run.
    Json s = Json::parse(in, nullptr, false);
    if (s.is_discarded() || !s.contains("player") || s["player"].is_null()) {
        out.how = "failed";
        out.line = "no state snapshot (see " + (job.dir / "run.log").string() + ")";
        return out;
    }
    const Json& p = s["player"];
    const double x = p["position"][0], y = p["position"][1], z = p["position"][2];
    // Stays beyond any real position when no FinishConnect segment is listed, so such a run cannot
    // count as finished.
    double finishAt = 1e30;
    for (const Json& seg : s["level"]["segments"]) {
        if (seg["kind"] == "FinishConnect") finishAt = seg["to"];
        // Ranges are half open: with segments 0 to 20 and 20 to 40, z = 20 belongs to the second.
        // Where listed ranges overlap, the last match wins.
        if (z >= seg["from"].get<double>() && z < seg["to"].get<double>())
            out.where = seg["name"].get<std::string>() + (seg["upper"].get<bool>() ? " (upper)" : "");
    }
    bool lost = false;
    for (const Json& e : s["hub"]) lost |= e["event"] == "OnGameLose";
    // The finish is tested before the loss: with finishAt 100, a run that lost at z = 120 still
    // counts as "finish". "stuck" is what remains, a run neither finished, lost nor below -3 when
    // its time ran out.
    if (z >= finishAt) out.how = "finish";
    else if (lost) out.how = "lost";
    else if (y < -3) out.how = "falling";
    else out.how = "stuck";
    if (out.where.empty()) out.where = z >= finishAt ? "finish floor" : "off the track";
    std::ostringstream line;
    line.precision(1);
    line << std::fixed << "level " << job.level << " " << job.style << ": " << out.how << " in " << out.where
         << " at (" << x << ", " << y << ", " << z << "), " << p["state"].get<std::string>() << ", health "
         << p["health"].get<double>();
    out.line = line.str();
    return out;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the following argument as the value. When there is none it returns null, the
        // option's condition fails and parsing ends in the usage text.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--levels" && (v = next())) o.levels = std::atoi(v);
        else if (a == "--seed" && (v = next())) o.seed = std::strtoul(v, nullptr, 10);
        else if (a == "--jobs" && (v = next())) o.jobs = std::atoi(v);
        else if (a == "--seconds" && (v = next())) o.seconds = std::atof(v);
        else if (a == "--game" && (v = next())) o.game = v;
        else return false;
    }
    // atoi and atof give 0 for text that is no number, so "--jobs abc" is refused here too.
    return o.levels > 0 && o.jobs > 0 && o.seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: snack-level-sweep [--levels N (60)] [--seed S (1)] [--jobs J (4)] [--seconds T (90)]\n"
                     "                         [--game PATH (the snack-sprint built beside this tool)]\n");
        return 2;
    }
    // Two steps up from the executable: build/release/tools/snack-level-sweep leads to
    // build/release/app/snack-sprint.
    if (o.game.empty()) o.game = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "snack-sprint").string();
    // mkdtemp replaces the X's in place, so this has to be a writable array, and `root` points
    // into it.
    char pattern[] = "/tmp/snack-sweep-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root) {
        std::perror("snack-level-sweep: temporary folder");
        return 1;
    }
    std::vector<Job> todo;
    for (int level = 1; level <= o.levels; ++level)
        for (const char* style : {"straight", "zigzag"})
            todo.push_back({level, style, fs::path(root) / (std::to_string(level) + "-" + style)});

    std::map<pid_t, std::size_t> running;
    std::vector<Outcome> outcomes(todo.size());
    std::size_t next = 0;
    // Fills the free slots up to --jobs, waits for one child to end, judges it, then refills. A
    // failed launch takes no slot.
    while (next < todo.size() || !running.empty()) {
        while (next < todo.size() && static_cast<int>(running.size()) < o.jobs) {
            todo[next].pid = Launch(o, todo[next]);
            if (todo[next].pid > 0) running[todo[next].pid] = next;
            else outcomes[next] = {"failed", "", "could not start " + o.game};
            ++next;
        }
        // Reached when the last launches all failed: there is no child to wait for, and the outer
        // condition then ends the loop.
        if (running.empty()) continue;
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        outcomes[it->second] = Judge(todo[it->second]);
        running.erase(it);
    }

    std::map<std::string, int> counts;
    int bad = 0;
    for (const Outcome& out : outcomes) {
        std::printf("%s\n", out.line.c_str());
        ++counts[out.how];
        // A lost run is a normal ending; a run that failed to start or left no usable snapshot
        // also makes the exit code 1.
        bad += out.how == "stuck" || out.how == "falling" || out.how == "failed";
    }
    std::printf("\n%zu runs:", outcomes.size());
    for (auto& [how, n] : counts) std::printf(" %d %s", n, how.c_str());
    // The folders are left in place, so the log, input and snapshot of a bad run can be examined.
    std::printf("\nrun folders: %s\n", root);
    return bad ? 1 : 0;
}
