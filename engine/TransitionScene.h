// Scene changes with a fade through a colour: the outgoing scene fades to the colour over the first
// half, the incoming scene fades in from it over the second half. Input is off meanwhile.
#pragma once

#include "engine/Scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    static RefPtr<TransitionFade> create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const override;

private:
    friend class Director;
    TransitionFade(float duration, Scene* scene, const Color3B& color);
    void setOutScene(Scene* scene) { outScene_ = scene; }

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_;
    Color3B color_;
    double elapsed_ = 0.0;
    bool finished_ = false;
};

}  // namespace engine
