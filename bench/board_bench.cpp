// Speed of the board node on full 14 x 8 boards: the move search when no pair joins, the reshuffle,
// and one per-frame step with 112 tiles, all through MapNubo with real tile sprites.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "board/BoardOwner.h"
#include "board/Card.h"
#include "board/LevelLayout.h"
#include "board/MapNubo.h"
#include "board/TileDealer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr int kColumns = 14;
constexpr int kRows = 8;
constexpr float kFrame = 1.0f / 60.0f;
const engine::Size kCell{50, 50};

class QuietOwner : public nubo::BoardOwner {
public:
    void onKillNubo(int) override {}
    void enableUseItemInGame(bool) override {}
    engine::Node* comboDisplayParent() override { return scene; }
    engine::Node* scene = nullptr;
};

// One engine with the tile atlas and a running scene, for the whole program.
struct Stage {
    Stage() {
        auto& director = engine::Director::getInstance();
        director.reset();
        director.getOpenGLView()->setFrameSize({1136, 640});
        director.getOpenGLView()->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::ShowAll);
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(NUBO_RESOURCES_DIR);
        files.setSearchPaths({"iphone-hd", "Sound"});
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("nubo_connect.plist");
        scene = engine::Scene::create();
        director.runWithScene(scene);
        director.mainLoop(kFrame);
        owner.scene = scene;
    }

    engine::RefPtr<nubo::MapNubo> board(const NuboMap& model, int mode) {
        auto made = nubo::MapNubo::create();
        made->setGame(&owner);
        made->initWithModel(model, kCell, mode);
        scene->addChild(made);
        made->setPlayStatus(2);
        return made;
    }

    engine::RefPtr<engine::Scene> scene;
    QuietOwner owner;
};

Stage& stage() {
    static Stage s;
    return s;
}

// A full board on which no pair joins. Inside the edge, two kinds alternate like a chessboard: no two
// equal tiles touch, and on a full board nothing else joins. Each top-row tile shares its kind with the
// bottom-row tile of its column and each left-column tile with the right-column one of its row; those
// could only meet through two ring sides (four segments or more). The corners have kinds of their own.
NuboMap stuckFullBoard() {
    NuboMap map;
    map.initMap(kColumns + 2, kRows + 2);
    int next = 3;
    for (int x = 2; x < kColumns; ++x, ++next) {
        map.addNubo(next, x, 1, 1);
        map.addNubo(next, x, kRows, 1);
    }
    for (int y = 2; y < kRows; ++y, ++next) {
        map.addNubo(next, 1, y, 1);
        map.addNubo(next, kColumns, y, 1);
    }
    for (const MapPosition corner : {MapPosition{1, 1}, {kColumns, 1}, {1, kRows}, {kColumns, kRows}}) {
        map.addNubo(next++, corner.x, corner.y, 1);
    }
    for (int x = 2; x < kColumns; ++x) {
        for (int y = 2; y < kRows; ++y) map.addNubo(1 + (x + y) % 2, x, y, 1);
    }
    return map;
}

// A full board dealt in pairs from 30 kinds, as a level would be.
NuboMap dealtFullBoard(long seed) {
    nubo::RunRandom random(seed);
    NuboMap map;
    map.initMap(kColumns + 2, kRows + 2);
    nubo::TileDealer::deal(nubo::LevelLayout(kColumns, kRows), 30, map, random);
    return map;
}

void BM_IsExistPathNoMove(benchmark::State& state) {
    auto board = stage().board(stuckFullBoard(), 0);
    if (board->countCardOnMap() != kColumns * kRows || board->isExistPath()) {
        state.SkipWithError("the no-move board is not full or has a move");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(board->isExistPath());
    state.counters["tiles"] = board->countCardOnMap();
    board->removeFromParent();
}

void BM_ReloadNuboForce(benchmark::State& state) {
    auto board = stage().board(dealtFullBoard(3), 0);
    srand48(11);
    for (auto _ : state) {
        board->reloadNuboForce();
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = board->countCardOnMap();
    board->removeFromParent();
}

// The step of a quiet frame of a level: input on, no combo counting.
void BM_BoardStep(benchmark::State& state) {
    auto board = stage().board(dealtFullBoard(5), 0);
    for (auto _ : state) board->update(kFrame);
    state.counters["tiles"] = board->countCardOnMap();
    board->removeFromParent();
}

// The steps of the three seconds after a removal (combo ring counting down), on the 110 tiles left;
// "step" is the time of one of them.
void BM_BoardStepComboCountdown(benchmark::State& state) {
    constexpr int kSteps = 180;
    const NuboMap model = dealtFullBoard(5);
    for (auto _ : state) {
        state.PauseTiming();
        auto board = stage().board(model, 0);
        board->removeRandomCouple();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) board->update(kFrame);
        state.PauseTiming();
        board->removeFromParent();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(static_cast<double>(kSteps) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The step while input waits for tiles to rest, at its longest: every tile but the last in the list is
// already idle, so each frame scans the whole list.
void BM_BoardStepWhileTilesMove(benchmark::State& state) {
    auto board = stage().board(dealtFullBoard(9), 0);
    board->setLevelType(3);  // up: the earliest pair sits high, with tiles under it
    board->removeRandomCouple();
    for (const auto& tile : board->getTiles()) tile->placeAt(tile->getCellX(), tile->getCellY());
    board->getTiles().back()->flipCard(true, 1.0f);  // the director is not stepped: it stays busy
    if (board->isTouchEnabled()) {
        state.SkipWithError("the removal did not shift any tile");
        return;
    }
    for (auto _ : state) board->update(kFrame);
    state.counters["tiles"] = board->countCardOnMap();
    board->removeFromParent();
}

// Endless mode on a full board: the feed's wait runs out every few seconds and finds no empty cell.
void BM_BoardStepEndlessFull(benchmark::State& state) {
    auto board = stage().board(dealtFullBoard(7), 1);
    for (auto _ : state) board->update(kFrame);
    state.counters["tiles"] = board->countCardOnMap();
    board->removeFromParent();
}

BENCHMARK(BM_IsExistPathNoMove)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReloadNuboForce)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardStep)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);
// The setup of each round (a new board) is far slower than what is timed: a fixed count of rounds.
BENCHMARK(BM_BoardStepComboCountdown)->Iterations(300)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardStepWhileTilesMove)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardStepEndlessFull)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
