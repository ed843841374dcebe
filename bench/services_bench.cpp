// What the service stand-ins cost the main loop and the disk:
// - a headless frame of the ad network in lockstep (the main thread waits for its worker), idle
//   and with a shown advert counting down;
// - logging one analytics event on the calling thread (the writer does the rest);
// - one write of the writer thread, which copies the whole log (so it grows with the file).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/services/ad_network.h"
#include "engine/services/analytics_log.h"

namespace {

std::string TempDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "snack-bench-XXXXXX").string();
    return mkdtemp(dir.data()) ? dir : "";
}

void BM_AdNetworkLockstepFrame(benchmark::State& state) {
    engine::AdNetworkSettings s;
    s.latencySeconds = 0;
    s.rewardedSeconds = 1e9f;
    engine::AdNetwork network(s, engine::SdkWorker::Clock::Lockstep);
    network.Init("bench", {engine::AdUnit::RewardedVideo});
    for (int i = 0; i < 3; ++i) network.Tick(1 / 60.0f);
    if (state.range(0)) network.ShowRewardedVideo("bench");
    for (auto _ : state) network.Tick(1 / 60.0f);
}
BENCHMARK(BM_AdNetworkLockstepFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AnalyticsLogOneEvent(benchmark::State& state) {
    std::string dir = TempDir();
    engine::Log::SetEchoToStderr(false);
    {
        engine::AnalyticsInstall install(dir);
        engine::AnalyticsWriter writer;
        engine::AnalyticsLog log("event_analytics", dir, install, writer);
        int n = 0;
        for (auto _ : state)
            log.Append("level_start", engine::AnalyticsParams{{"level_number", ++n}, {"level_count", n * 2}});
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsLogOneEvent)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One batch of 10 events added to a log of the given size.
void BM_AnalyticsWriteBatch(benchmark::State& state) {
    std::string dir = TempDir();
    const std::string path = dir + "/event_analytics.jsonl";
    const std::string line(199, 'x');
    std::string base;
    while (base.size() < std::size_t(state.range(0))) base += line + "\n";
    std::string error;
    engine::AtomicFile::Write(path, base, &error);
    std::string batch;
    for (int i = 0; i < 10; ++i) batch += line + "\n";
    for (auto _ : state) {
        state.PauseTiming();
        engine::AtomicFile::Write(path, base, &error);  // the same size every time
        state.ResumeTiming();
        if (!engine::AtomicFile::Append(path, batch, &error)) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsWriteBatch)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
