// Preferences are saved on every change of a persisted value, on the main thread: one Save of a
// store the size of the game's (about 60 keys) should stay within 1 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/preferences.h"

namespace {
void BM_PreferencesSave60Keys(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "snack-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    engine::Preferences prefs;
    prefs.Load(dir);
    for (int i = 0; i < 20; ++i) {
        prefs.SetInt("IntKey" + std::to_string(i), i * 37);
        prefs.SetFloat("FloatKey" + std::to_string(i), i * 0.37f);
        prefs.SetString("TextKey" + std::to_string(i), "value_text_" + std::to_string(i));
    }
    int n = 0;
    for (auto _ : state) {
        prefs.SetInt("Level", ++n);  // every Save in the game follows a change
        if (!prefs.Save()) state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferencesSave60Keys)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
