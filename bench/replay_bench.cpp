// Replay figures: an endless run played for kMinutes minutes of game time at a player's pace (a pair
// every 1.5 s, window-like uneven frame times around 60 a second), recorded, then played back the way
// --verify plays it (frames stepped, nothing drawn). Prints the replay's size per minute of play and
// the CPU time its playback takes per minute of play (the goal: under 1 s, so one core checks a
// thousand top-list entries an hour). NUBO_BENCH_MINUTES sets the length (default 5).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessPlayEnvironment.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
#include "engine/Director.h"
#include "engine/TimeSource.h"
#include "play/PlayNormal.h"
#include "play/Replay.h"
#include "play/RunPlayback.h"
#include "store/PlayMode.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

float frameTime(uint64_t frame) {
    static const float kTimes[] = {0.0166f, 0.0171f, 0.0162f, 0.0167f, 0.0180f, 0.0158f, 0.0333f, 0.0166f};
    return kTimes[(frame * 5 + frame / 7) % 8];
}

void tap(const engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    engine::Director::getInstance().getEventDispatcher().tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

bool tapPair(nubo::PlayNormal& scene) {
    nubo::MapNubo* board = scene.getBoard();
    if (!board->isTouchEnabled()) return false;
    NuboMap model = board->getModel();
    std::vector<engine::RefPtr<nubo::Card>> tiles = board->getTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            if (!tiles[i]->isIdle() || !tiles[j]->isIdle()) continue;
            if (!model.testGeneral(tiles[i]->getCell(), tiles[j]->getCell())) continue;
            tap(tiles[i].get());
            tap(tiles[j].get());
            return true;
        }
    }
    return false;
}

engine::Node* named(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->getChildren()) {
        if (child->getName() == name) return child.get();
        if (engine::Node* found = named(child.get(), name)) return found;
    }
    return nullptr;
}

// Plays the run: pairs for `minutes`, then no more, until the clock runs out and the offer is refused.
std::optional<nubo::Replay> record(double minutes) {
    auto& director = engine::Director::getInstance();
    engine::RefPtr<nubo::PlayNormal> scene = nubo::PlayNormal::scene(nubo::kEndlessMode, 1);
    director.runWithScene(scene);
    double played = 0;
    double nextPair = 5.0;
    for (uint64_t frame = 0; frame < 60ull * 60 * 120 && !scene->getRecordedReplay(); ++frame) {
        const float dt = frameTime(frame);
        director.mainLoop(dt);
        played += dt;
        if (played < minutes * 60 && played >= nextPair) {
            if (tapPair(*scene)) nextPair = played + 1.5;
        }
        if (played >= minutes * 60 && scene->getCurrentPopup()) {
            if (engine::Node* close = named(scene->getCurrentPopup(), "close")) tap(close);
        }
    }
    return scene->getRecordedReplay();
}

}  // namespace

int main() {
    const char* env = std::getenv("NUBO_BENCH_MINUTES");
    const double minutes = env ? std::atof(env) : 5.0;
    nubo::HeadlessPlayEnvironment environment(NUBO_RESOURCES_DIR, "nubo-replay-bench");
    engine::TimeSource::setFixed(1'700'000'000);
    std::optional<nubo::Replay> replay = record(minutes);
    if (!replay) {
        std::fprintf(stderr, "replay_bench: the run did not end\n");
        return 1;
    }
    const double playedMinutes = replay->seconds() / 60;
    const std::string bytes = replay->encode();
    size_t events = 0;
    for (const auto& f : replay->frames) events += f.events.size();

    std::string error;
    std::optional<nubo::Replay> read = nubo::Replay::decode(bytes, error);
    auto& director = engine::Director::getInstance();
    const double start = cpuSeconds();
    engine::RefPtr<nubo::PlayNormal> scene = nubo::PlayNormal::replayScene(*read);
    std::optional<nubo::RunPlayback::Result> result;
    scene->getPlayback()->setDoneCallback([&](const nubo::RunPlayback::Result& r) { result = r; });
    director.replaceScene(scene);
    for (size_t i = 0; i < read->frames.size() + 10 && !result; ++i) director.mainLoop(1.0f / 60);
    const double cpu = cpuSeconds() - start;
    scene.reset();
    if (!result || !result->verified) {
        std::fprintf(stderr, "replay_bench: the playback went otherwise: %s\n", result ? result->divergence.c_str() : "never ended");
        return 1;
    }
    std::printf("replay of %.2f minutes of endless play: %zu frames, %zu events, %zu checkpoints, score %d\n", playedMinutes,
                read->frames.size(), events, read->checks.size(), result->score);
    std::printf("replay size: %zu bytes, %.0f bytes per minute of play\n", bytes.size(), static_cast<double>(bytes.size()) / playedMinutes);
    std::printf("verification: %.3f s of CPU, %.3f s per minute of play (goal: under 1 s)\n", cpu, cpu / playedMinutes);
    return 0;
}
