#pragma once
// Runs the built programs as a user does: a command line, its exit code and everything it printed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

inline const std::string kGame = std::string(SNACK_BINARY_DIR) + "/app/snack-sprint";
inline const std::string kChecker = std::string(SNACK_BINARY_DIR) + "/tools/snack-content-check";

struct RunResult {
    int code;        // exit code, -1 when the program did not exit on its own
    int signal = 0;  // the signal that ended it, if any
    std::string output;
};

// `command` goes through the shell with stderr merged into the output.
inline RunResult Run(const std::string& command) {
    RunResult r{-1, 0, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

inline RunResult Exec(const std::string& args) { return Run(kGame + " " + args); }

// Starts the game in the background with its output in `logPath`; returns its process id.
inline pid_t Start(const std::vector<std::string>& args, const std::string& logPath) {
    std::vector<std::string> all = {kGame};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, kGame.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The centre of a pressable button of a state snapshot, as `"x": .., "y": ..` for a pointer event.
inline std::string At(const nlohmann::json& state, const std::string& path) {
    for (const auto& b : state["buttons"])
        if (b["path"] == path) {
            const double x = b["rect"][0].get<double>() + b["rect"][2].get<double>() / 2;
            const double y = b["rect"][1].get<double>() + b["rect"][3].get<double>() / 2;
            return "\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y);
        }
    ADD_FAILURE() << "no pressable " << path << " in " << state["buttons"].dump();
    return "\"x\": 0, \"y\": 0";
}

}  // namespace app_test
