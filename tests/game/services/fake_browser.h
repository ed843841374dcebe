#pragma once
// Stands in for the desktop's browser while it lives: an `xdg-open` first on PATH that writes the
// address it was given to a file, so a test sees what the game opened without a browser.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_world.h"

namespace game::services_test {

class FakeBrowser {
public:
    FakeBrowser() : dir_(test::MakeTempDir("fake-browser")), previousPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const std::string script = dir_ + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir_ << "/opened.txt'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", (dir_ + ":" + previousPath_).c_str(), 1);
    }
    ~FakeBrowser() { setenv("PATH", previousPath_.c_str(), 1); }
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    // The addresses opened so far; waits up to two seconds for `atLeast` of them (the browser is
    // started in a process of its own).
    std::vector<std::string> Opened(std::size_t atLeast = 0) const {
        std::vector<std::string> urls;
        for (int i = 0; i < 200; ++i) {
            urls.clear();
            std::ifstream in(dir_ + "/opened.txt");
            for (std::string line; std::getline(in, line);) urls.push_back(line);
            if (urls.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return urls;
    }

private:
    std::string dir_, previousPath_;
};

}  // namespace game::services_test
