// Saving a 40-key player record (with fsync) and the first-start seeding of 160 maps.
// Run a Release build; the medians are the figures to watch (targets: save < 5 ms, seeding < 100 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"

namespace {

// A temporary folder for one benchmark, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string base = std::filesystem::temp_directory_path().string() + "/nubo-bench-XXXXXX";
        if (::mkdtemp(base.data())) path_ = base + "/";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Quiet while measuring: the seeding logs a line per map.
class MutedLog {
public:
    MutedLog() : previous_(engine::setLogSink([](const std::string&) {})) {}
    ~MutedLog() { engine::setLogSink(previous_); }

private:
    engine::LogSink previous_;
};

void BM_Save40Keys(benchmark::State& state) {
    ScratchDir dir;
    DataEncrypt store(dir.path());
    // A record like a player's: the gem balance and modes' keys, achievements, an account name.
    const char* modeKeys[] = {"normal-live",  "normal-level",  "endless-level",    "normal-playtype",
                              "endless-playtype", "normal-score", "endless-score", "normal-highscore",
                              "endless-highscore"};
    int keys = 0;
    for (const char* key : modeKeys) store.setIntegerForKey(key, 1000 + keys++);
    for (int i = 0; keys < 39; ++i, ++keys) store.setBoolForKey("ACHIEVEMENT-" + std::to_string(i), i % 2 == 0);
    store.setStringForKey("account", "player-0123456789");
    for (auto _ : state) {
        if (!store.save()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(store.filePath()));
}
BENCHMARK(BM_Save40Keys)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FirstStartSeeding160Maps(benchmark::State& state) {
    ScratchDir data;
    ScratchDir resources;
    std::filesystem::create_directories(resources.path() + "CSV");
    {
        std::ofstream csv(resources.path() + "CSV/MapInfo.csv", std::ios::binary);
        csv << "MapId,MapType,MapRequire\r\n";
        for (int i = 1; i <= 160; ++i) csv << i << ',' << ((i - 1) % 8 + 1) << ',' << i * 10 << "\r\n";
    }
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources.path());
    MutedLog muted;
    std::string dbPath = data.path() + DBManager::kFileName;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dbPath);
        state.ResumeTiming();
        DBManager db(data.path());
        db.createTable();
    }
    size_t maps = DBManager(data.path()).executeQuery("select ID from MapInfo").size() - 1;
    if (maps != 160) state.SkipWithError("seeding did not store 160 maps");
    files.reset();
}
BENCHMARK(BM_FirstStartSeeding160Maps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
