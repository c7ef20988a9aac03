// Frame cost of the play scene on a full 14 x 8 board (level 121's scene, its board refilled with 112
// tiles) while lightning paths and particle
// bursts run: a joinable pair is removed every 12 frames, so a 0.3 s bolt and the bursts of the last
// removals are always on screen. Each measured frame is the director's update (actions, the scene's
// and the board's per-frame steps, particles) and the headless backend's software draw; the scene is
// rebuilt, untimed, once the board has lost 32 tiles. Prints the median update and update + draw.
// NUBO_BENCH_SHOT=file.png saves one measured frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/HeadlessPlayEnvironment.h"
#include "engine/Backend.h"
#include "board/Card.h"
#include "board/DrawPath.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
#include "engine/Director.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/TimeSource.h"
#include "play/PlayNormal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kLevel = 121;           // 14 x 8, level type 1: removals shift nothing
constexpr int kFramesPerPair = 12;
constexpr size_t kRebuildAfterTilesGone = 32;

class PlayBench {
public:
    PlayBench() : environment_(NUBO_RESOURCES_DIR, "nubo-play-bench") {
        engine::TimeSource::setFixed(1'700'000'000);
        rebuild();
    }

    ~PlayBench() {
        scene_.reset();
    }

    // A fresh level with its clock running, its board filled in every cell and every tile face up.
    void rebuild() {
        auto& director = engine::Director::getInstance();
        scene_ = nubo::PlayNormal::scene(0, kLevel);
        if (director.getRunningScene()) {
            director.replaceScene(scene_);
        } else {
            director.runWithScene(scene_);
        }
        for (int i = 0; i < 5 * 60; ++i) director.mainLoop(kDt);
        nubo::MapNubo* board = scene_->getBoard();
        board->initWithModel(fullBoard(board->getColumns(), board->getRows()), board->getCellSize(), 0);
        board->flipCard();
        for (int i = 0; i < 70; ++i) director.mainLoop(kDt);
        frame_ = 0;
        dealt_ = scene_->getBoard()->getTiles().size();
    }

    // Untimed work between measured frames: a new pair now and then, a new board when it thins out.
    void prepare() {
        if (scene_->getBoard()->getTiles().size() + kRebuildAfterTilesGone <= dealt_) rebuild();
        if (frame_++ % kFramesPerPair == 0) removeAPair();
    }

    void frame(double& updateSeconds, double& totalSeconds) {
        auto start = Clock::now();
        engine::Director::getInstance().mainLoop(kDt);
        auto updated = Clock::now();
        environment_.backend().drawFrame();
        auto drawn = Clock::now();
        updateSeconds = std::chrono::duration<double>(updated - start).count();
        totalSeconds = std::chrono::duration<double>(drawn - start).count();
    }

    void saveShot(const std::string& path) { environment_.backend().saveFrame(path); }

    // Whether a lightning bolt and a particle burst are on the board now (checked untimed).
    bool effectsRunning() const {
        bool bolt = false;
        bool burst = false;
        for (const auto& child : scene_->getBoard()->getChildren()) {
            bolt = bolt || dynamic_cast<nubo::DrawPath*>(child.get());
            burst = burst || dynamic_cast<engine::ParticleSystemQuad*>(child.get());
        }
        return bolt && burst;
    }

private:
    // Every cell holds a tile, in pairs of kinds 1 to 30, placed by a fixed shuffle.
    static NuboMap fullBoard(int columns, int rows) {
        std::vector<int> kinds;
        for (int i = 0; i < columns * rows; ++i) kinds.push_back((i / 2) % 30 + 1);
        srand48(121);
        for (size_t i = kinds.size(); i > 1; --i) std::swap(kinds[i - 1], kinds[static_cast<size_t>(lrand48()) % i]);
        NuboMap model;
        model.initMap(columns + 2, rows + 2);
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < rows; ++y) model.addNubo(kinds[static_cast<size_t>(x * rows + y)], x + 1, y + 1, 1);
        }
        return model;
    }

    void removeAPair() {
        nubo::MapNubo* board = scene_->getBoard();
        NuboMap model = board->getModel();
        std::vector<engine::RefPtr<nubo::Card>> tiles = board->getTiles();
        for (size_t i = 0; i < tiles.size(); ++i) {
            for (size_t j = i + 1; j < tiles.size(); ++j) {
                if (!tiles[i]->isIdle() || !tiles[j]->isIdle()) continue;
                if (!model.testGeneral(tiles[i]->getCell(), tiles[j]->getCell())) continue;
                tap(tiles[i].get());
                tap(tiles[j].get());
                return;
            }
        }
    }

    static void tap(const engine::Node* node) {
        const engine::Size& s = node->getContentSize();
        engine::Director::getInstance().getEventDispatcher().tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
    }

    nubo::HeadlessPlayEnvironment environment_;
    engine::RefPtr<nubo::PlayNormal> scene_;
    int frame_ = 0;
    size_t dealt_ = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_PlayFrameWithLightning(benchmark::State& state) {
    PlayBench bench;
    std::vector<double> updates;
    std::vector<double> totals;
    bool shot = false;
    size_t withEffects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.prepare();
        state.ResumeTiming();
        double update = 0;
        double total = 0;
        bench.frame(update, total);
        state.SetIterationTime(total);
        updates.push_back(update);
        totals.push_back(total);
        state.PauseTiming();
        withEffects += bench.effectsRunning() ? 1 : 0;
        state.ResumeTiming();
        if (!shot && updates.size() == 6) {
            if (const char* path = std::getenv("NUBO_BENCH_SHOT")) bench.saveShot(path);
            shot = true;
        }
    }
    double updateMs = median(updates) * 1e3;
    double frameMs = median(totals) * 1e3;
    state.counters["update_ms"] = updateMs;
    state.counters["update_draw_ms"] = frameMs;
    state.counters["frames_with_bolt_and_burst"] = static_cast<double>(withEffects);
    std::printf("play frame median over %zu frames (%zu with a bolt and a burst): update %.3f ms, update + draw %.3f ms\n",
                totals.size(), withEffects, updateMs, frameMs);
}

BENCHMARK(BM_PlayFrameWithLightning)->Iterations(900)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
