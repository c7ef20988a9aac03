// The splash screen: the shared textures load in the background while it shows for at least 3 seconds
// (the splash picture itself too: the first frame shows the label, the splash follows once decoded);
// then the atlases are added, the sounds preloaded and the home scene takes over. A picture that cannot
// be loaded still completes its request (the texture cache gives an empty texture), so the splash
// never waits for ever.
#pragma once

#include "engine/LayerColor.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"

namespace nubo {

class LoadingScene : public engine::Scene {
public:
    static engine::RefPtr<LoadingScene> scene();
    ~LoadingScene() override;

    void onEnter() override;
    void onExit() override;
    virtual void onLoaderSuccess(engine::Texture2D* texture);

    void initScene();
    // The per-frame load step, scheduled while the scene is on stage.
    void loadStep(float dt);
    // Adds the game's sprite-frame atlases.
    static void loadResource();
    // Preloads the music and the sound effects.
    static void preloadSounds();
    void startGame();

    bool isStarted() const { return started; }
    bool isDone() const { return done; }
    int getTotalCount() const { return totalCount; }
    int getLoadedCount() const { return loadedCount; }
    double getElapsed() const { return elapsed; }

private:
    LoadingScene();
    // Puts the splash under the label, once its picture is decoded.
    void showSplash();

    engine::WeakRef<engine::LayerColor> backdrop;
    bool started = false;
    bool done = false;
    int totalCount = 0;
    int loadedCount = 0;
    double elapsed = 0.0;  // seconds, stops growing at 3; a double so that 180 steps of 1/60 s make 3
};

}  // namespace nubo
