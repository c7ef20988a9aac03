// Frame cost of a busy play screen at 1138 x 640: 150 sprites (75 tiles with a picture on each, a few
// of them moving), 20 labels (TrueType with outlines and bitmap fonts), a draw node with a lightning
// bolt's worth of lines and a running particle system. Measures the director's update (actions,
// per-frame steps, particles) and the headless backend's software draw, per frame (median of 9 runs).
// NUBO_BENCH_SHOT=file.png saves the measured screen once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

// Builds one animated scene on first use and lets two benchmarks work on it through the Director
// singleton. The constructor writes small image and font files to a temporary folder, opens the
// backend, fills the scene and steps it until it is warm. One benchmark times the stepping; the
// other steps untimed and times the drawing. Scene state carries over between repetitions and
// benchmarks, so a run goes on from where the last one stopped.
constexpr float kWidth = 1138, kHeight = 640;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pixels closer than `border` to a side take `edge`: at 56 wide with border 3, columns 0 to 2 and
// 53 to 55. With border 0 the test never holds and the whole image is `c`.
RefPtr<Texture2D> solid(int w, int h, Color4B c, int border = 0, Color4B edge = Color4B::BLACK) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool e = x < border || y < border || x >= w - border || y >= h - border;
            Color4B p = e ? edge : c;
            // Rows lie one after another, four bytes a pixel: x = 2, y = 1 in an 8 wide image
            // starts at byte (8 + 2) * 4 = 40.
            uint8_t* q = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), w, h);
}

// The scene and what it needs, made once for all benchmarks.
struct Screen {
    Screen() {
        // The process id keeps runs going at the same time out of each other's folder, which the
        // destructor deletes.
        folder = std::filesystem::temp_directory_path() / ("nubo-render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Must come before the labels are made, as they ask for digits.fnt by its bare name.
        FileUtils::getInstance().setResourceRoot(folder.string());
        solid(8, 8, {255, 255, 255, 255})->saveToFile((folder / "spark.png").string());
        solid(128, 16, {255, 230, 90, 255})->saveToFile((folder / "digits.png").string());
        std::ofstream fnt(folder / "digits.fnt");
        fnt << "common lineHeight=16 base=14 scaleW=128 scaleH=16 pages=1\npage id=0 file=\"digits.png\"\n";
        for (int d = 0; d < 10; ++d) {
            // Ids 48 to 57 are the characters 0 to 9. Glyphs start 12 pixels apart, so the 9
            // covers x = 108 to 117, inside the 128 wide sheet.
            fnt << "char id=" << 48 + d << " x=" << d * 12 << " y=0 width=10 height=14 xoffset=0 yoffset=1 xadvance=12 page=0\n";
        }
        // Flushes the text to disk before a label reads it.
        fnt.close();

        auto& director = Director::getInstance();
        director.getOpenGLView()->setFrameSize({kWidth, kHeight});
        director.getOpenGLView()->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::ShowAll);
        backend = Backend::create(BackendKind::Headless);
        BackendOptions options;
        options.frameSize = {kWidth, kHeight};
        backend->open(options);

        auto scene = Scene::create();
        scene->addChild(LayerColor::create({30, 40, 60, 255}));
        RefPtr<Texture2D> tileBack = solid(56, 56, {240, 230, 200, 255}, 3, {120, 90, 60, 255});
        std::vector<RefPtr<Texture2D>> pictures;
        // At k = 11 red reaches 220 and blue falls to 75, so both stay within a byte.
        for (int k = 0; k < 12; ++k) pictures.push_back(solid(40, 40, {static_cast<uint8_t>(20 * k), 120, static_cast<uint8_t>(240 - 15 * k), 255}));
        for (int i = 0; i < 75; ++i) {
            auto tile = Sprite::createWithTexture(tileBack);
            tile->setScale(50.0f / 56.0f);
            // Five rows of fifteen: i = 74 is column 14, row 4, at (858, 308). Tiles are 50 wide
            // after scaling but 47 apart, so neighbours overlap by 3.
            tile->setPosition(200 + (i % 15) * 47.0f, 120 + (i / 15) * 47.0f);
            auto icon = Sprite::createWithTexture(pictures[i % pictures.size()]);
            icon->setScale(0.8f);
            icon->setPosition(24, 30);
            tile->addChild(icon, 1);
            if (i % 10 == 0) {
                // The two moves cancel out, so repeating them never makes a tile drift.
                tile->runAction(RepeatForever::create(Sequence::create(
                    {MoveBy::create(0.5f, {0, 6}), MoveBy::create(0.5f, {0, -6})})));
            }
            scene->addChild(tile);
        }
        for (int i = 0; i < 20; ++i) {
            RefPtr<Label> label;
            if (i % 2 == 0) {
                label = Label::createWithTTF("Score +" + std::to_string(10 * i), kFont, 20);
                label->enableOutline({255, 255, 255, 255}, 1);
                label->setTextColor({0, 0, 0, 255});
            } else {
                label = Label::createWithBMFont("digits.fnt", std::to_string(1000 + 37 * i));
            }
            label->setPosition(80 + (i % 10) * 100.0f, 560 + (i / 10) * 40.0f);
            scene->addChild(label, 5);
        }
        auto bolt = DrawNode::create();
        for (int i = 0; i < 24; ++i) {
            // Each segment starts where the last one ended: (300, 300) to (320, 312), then on to
            // (340, 300).
            Vec2 a{300.0f + i * 20, 300.0f + (i % 2) * 12}, b{320.0f + i * 20, 300.0f + ((i + 1) % 2) * 12};
            bolt->setLineWidth(10);
            bolt->drawLine(a, b, Color4F(1, 1, 1, 0.3f));
            bolt->setLineWidth(1);
            bolt->drawLine(a, b, Color4F(1, 1, 1, 1));
        }
        scene->addChild(bolt, 100);

        ValueMap fx;
        fx["maxParticles"] = 200;
        fx["duration"] = -1.0;
        fx["angle"] = 90.0;
        fx["angleVariance"] = 360.0;
        fx["speed"] = 80.0;
        fx["speedVariance"] = 30.0;
        fx["gravityy"] = -60.0;
        fx["particleLifespan"] = 1.0;
        fx["particleLifespanVariance"] = 0.3;
        fx["startParticleSize"] = 14.0;
        fx["finishParticleSize"] = 3.0;
        fx["rotationEnd"] = 180.0;
        fx["startColorRed"] = 1.0, fx["startColorGreen"] = 0.9, fx["startColorBlue"] = 0.3, fx["startColorAlpha"] = 1.0;
        fx["finishColorRed"] = 1.0, fx["finishColorAlpha"] = 0.0;
        fx["blendFuncSource"] = 770;
        fx["blendFuncDestination"] = 1;
        fx["textureFileName"] = "spark.png";
        // No fx.plist is written; the settings come from `fx`, and the path only points into the
        // folder that holds spark.png.
        auto particles = ParticleSystemQuad::createWithDictionary(fx, (folder / "fx.plist").string());
        particles->setPosition(kWidth / 2, kHeight / 2);
        scene->addChild(particles, 128);
        system = particles;

        director.runWithScene(scene);
        // Two seconds outlast the longest particle life, 1.0 + 0.3 s.
        for (int i = 0; i < 120; ++i) director.mainLoop(1.0f / 60);  // two seconds: the fountain is full
        if (const char* shot = std::getenv("NUBO_BENCH_SHOT")) {  // a look at what is being measured
            backend->drawFrame();
            backend->saveFrame(shot);
        }
    }
    ~Screen() {
        Director::getInstance().reset();
        backend.reset();
        // With an error code a failed delete is ignored instead of throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    std::unique_ptr<Backend> backend;
    // Weak, so it does not keep the particle system alive; BM_Update tests it before reading the
    // count.
    WeakRef<ParticleSystemQuad> system;
};

Screen& screen() {
    static Screen s;
    return s;
}

void BM_Update(benchmark::State& state) {
    auto& director = Director::getInstance();
    // Fetched before the loop, so building the scene is never timed.
    Screen& s = screen();
    for (auto _ : state) director.mainLoop(1.0f / 60);
    // The count at the end of the run, not an average.
    state.counters["particles"] = s.system ? static_cast<double>(s.system->getParticleCount()) : 0;
}

void BM_HeadlessDraw(benchmark::State& state) {
    Screen& s = screen();
    auto& director = Director::getInstance();
    for (auto _ : state) {
        // Pausing keeps the update out of the figure, though the pause and resume calls add a
        // little overhead to each iteration.
        state.PauseTiming();
        director.mainLoop(1.0f / 60);  // each drawn frame is a new one, as in the game
        state.ResumeTiming();
        s.backend->drawFrame();
    }
}

}  // namespace

BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.3);
BENCHMARK(BM_HeadlessDraw)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.3);

// The screen is built only if a selected benchmark runs, and is destroyed after main returns.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
