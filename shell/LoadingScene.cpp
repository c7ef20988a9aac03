// The splash screen's background loading and the step to the home scene.
#include "shell/LoadingScene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ActionInterval.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TimeSource.h"
#include "shell/HomeScene.h"

namespace nubo {

namespace {

constexpr double kShortestSplash = 3.0;
constexpr const char* kLoadStepKey = "loadStep";

// The array's size becomes totalCount (12 here), so a picture added to it is waited for without
// further changes. The texture of nubo_connect is among them because loadResource adds that
// atlas's frames afterwards.
const char* const kTextures[] = {"menu-background.png", "nubo_connect.png", "map/1.jpg", "map/2.jpg",
                                 "map/3.jpg",           "map/4.jpg",        "map/5.jpg", "map/6.jpg",
                                 "map/7.jpg",           "map/8.jpg",        "map/9.jpg", "map/10.jpg"};

const char* const kEffects[] = {"sound/music-lose",   "sound/music-win",          "sound/sound-bomb",
                                "sound/sound-click",  "sound/sound-click-failure", "sound/sound-click-kill",
                                "sound/sound-reload", "sound/sound-time"};

std::string soundFile(const char* name) {
    // Holds a name of up to 59 characters, the four of ".mp3" and the closing zero; snprintf would
    // cut a longer name short, extension first.
    char file[64];
    std::snprintf(file, sizeof file, "%s.mp3", name);
    return file;
}

}  // namespace

engine::RefPtr<LoadingScene> LoadingScene::scene() {
    engine::RefPtr<LoadingScene> loading(new LoadingScene());
    // Runs after the constructor, whose backdrop it puts the label on.
    loading->initScene();
    return loading;
}

LoadingScene::LoadingScene() {
    auto layer = engine::LayerColor::create({0, 0, 0, 255});
    addChild(layer);
    backdrop = layer.get();
    // Seeds the process-wide generator behind drand48 and lrand48, so their sequence differs from
    // one start time to the next.
    srand48(static_cast<long>(engine::TimeSource::now()));
}

LoadingScene::~LoadingScene() = default;

void LoadingScene::initScene() {
    // The splash and its atlas are decoded on the texture cache's thread, so that the first frame (the
    // backdrop and the label) waits for neither; the splash shows from the frame its picture arrives
    // on. Headless runs finish their decodes before each frame: there it is in the first frame.
    auto& textures = engine::TextureCache::getInstance();
    // A decode may finish after the scene is gone; the weak reference turns such a late callback
    // into nothing. The atlas callback below needs no scene, as it touches only the shared frame
    // cache. Neither request counts towards totalCount, so the step to the home scene does not
    // wait for them.
    engine::WeakRef<LoadingScene> self = this;
    textures.addImageAsync("splash_screen.png", [self](engine::Texture2D*) {
        if (LoadingScene* scene = self.get()) scene->showSplash();
    });
    textures.addImageAsync("loadingscene.png", [](engine::Texture2D*) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("loadingscene.plist");
    });

    const engine::Size win = engine::Director::getInstance().getVisibleSize();
    auto label = engine::Label::createWithTTF("Loading...", "UVNBanhMi.TTF", 40);
    label->setAnchorPoint({0.5f, 0.0f});
    label->setPosition(win.width / 2, 0);
    // Above the splash, which showSplash adds later without a z of its own.
    backdrop->addChild(label, 1);
    label->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeIn::create(0.6f), engine::FadeOut::create(0.6f)})));
}

void LoadingScene::showSplash() {
    engine::LayerColor* layer = backdrop.get();
    if (!layer) return;
    const engine::Size win = engine::Director::getInstance().getVisibleSize();
    auto splash = engine::Sprite::create("splash_screen.png");  // the texture just decoded, from the cache
    // The axes scale separately, so the picture is stretched and not cropped: a view of 1136 by
    // 768 gives 1 and 1.2.
    splash->setScale(win.width / 1136, win.height / 640);
    splash->setPosition(win.width / 2, win.height / 2);
    layer->addChild(splash);
}

void LoadingScene::onEnter() {
    Scene::onEnter();
    // Interval 0 means once per frame. The lambda holds a bare `this`, so onExit has to unschedule
    // it by the same key.
    schedule([this](float dt) { loadStep(dt); }, 0, kLoadStepKey);
}

void LoadingScene::onExit() {
    unschedule(kLoadStepKey);
    Scene::onExit();
}

void LoadingScene::loadStep(float dt) {
    // Keeps a further step from starting the game twice while the scene change is pending.
    if (done) return;
    if (!started) {
        started = true;
        loadedCount = 0;
        // Both counters are set before the first request, so that even a callback that came at
        // once would compare with the right total.
        totalCount = static_cast<int>(std::size(kTextures));
        engine::WeakRef<LoadingScene> self = this;
        for (const char* name : kTextures) {
            engine::TextureCache::getInstance().addImageAsync(name, [self](engine::Texture2D* texture) {
                if (LoadingScene* scene = self.get()) scene->onLoaderSuccess(texture);
            });
        }
        // The requesting step does not count its dt. At 60 frames a second step 1 asks for the
        // pictures, steps 2 to 181 bring elapsed to 3, and step 182 starts the game if the
        // pictures are in.
        return;
    }
    // Both conditions have to hold. With 3 seconds gone and 11 of 12 pictures in, neither branch
    // runs and the splash simply stays.
    if (loadedCount >= totalCount && elapsed >= kShortestSplash) {
        done = true;
        startGame();
    } else if (elapsed < kShortestSplash) {
        elapsed += dt;
    }
}

void LoadingScene::onLoaderSuccess(engine::Texture2D*) {
    ++loadedCount;
    engine::logDebug("loaded = %d", loadedCount);
    // Equality makes this happen once, on the last callback. The frames are added inside it,
    // before a later loadStep can see the full count, so HomeScene finds them in the cache.
    if (loadedCount == totalCount) loadResource();
}

void LoadingScene::loadResource() {
    auto& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile("nubo_connect.plist");
    frames.addSpriteFramesWithFile("quangcao.plist");
}

void LoadingScene::preloadSounds() {
    auto& audio = engine::AudioEngine::getInstance();
    audio.preloadBackgroundMusic(soundFile("sound/music-background"));
    for (const char* effect : kEffects) audio.preloadEffect(soundFile(effect));
}

void LoadingScene::startGame() {
    // Before HomeScene is built, so that its first sounds are already loaded.
    preloadSounds();
    engine::Director::getInstance().replaceScene(HomeScene::scene());
}

}  // namespace nubo
