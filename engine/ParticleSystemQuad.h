// A particle system read from a particle property list (see docs/engine-formats.md for the keys):
// gravity mode (speed, direction, gravity, radial and tangential acceleration) or radius mode
// (particles circling the emitter while their radius changes), each particle a textured, coloured,
// turning square. Particles move with the node (their positions are in its space).
//
// It starts emitting when it enters the stage and steps in its update. A system with a finite duration
// stops emitting when the duration has passed; with auto-remove on, it removes itself from its parent
// once its last particle has died. Randomness comes from a 48-bit generator of the system's own (the
// game's lrand48 sequence is left alone), so a system with the same seed always plays the same.
//
// Bad input never fails loudly: a missing or malformed file logs a line naming it and gives a system
// with no particles that has finished (and removes itself if asked to); a picture that cannot be read
// logs and draws the particles as plain coloured squares.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/Value.h"

namespace engine {

class ParticleSystemQuad : public Node {
public:
    enum class Mode { Gravity, Radius };

    // A particle property list by resource name or full path.
    static RefPtr<ParticleSystemQuad> create(const std::string& plistFile);
    // From keys already read; `source` names the file (pictures are looked up beside it) in log lines.
    static RefPtr<ParticleSystemQuad> createWithDictionary(const ValueMap& dictionary, const std::string& source);
    ~ParticleSystemQuad() override;

    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    // Emission ends (particles alive play out).
    void stopSystem();
    // Kills every particle and starts emitting again from the beginning.
    void resetSystem();
    bool isActive() const { return active_; }
    // No longer emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    size_t getParticleCount() const { return particles_.size(); }
    int getTotalParticles() const { return totalParticles_; }
    float getDuration() const { return duration_; }
    Mode getMode() const { return mode_; }
    float getEmissionRate() const { return emissionRate_; }
    Texture2D* getTexture() const { return texture_.get(); }
    BlendMode getBlendMode() const { return blend_; }
    // Restarts the system's random sequence.
    void setRandomSeed(uint32_t seed);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    ParticleSystemQuad();

private:
    struct Particle {
        Vec2 position;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;  // degrees, clockwise
        float timeToLive = 0;
        // gravity mode
        Vec2 direction;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radians
    };
    struct Range {
        float value = 0, variance = 0;
    };

    bool initWithDictionary(const ValueMap& d, const std::string& source);
    void loadTexture(const ValueMap& d, const std::string& source);
    void addParticle();
    float random11();  // uniform in [-1, 1)
    float vary(const Range& r) { return r.value + r.variance * random11(); }
    void finishIfDone();

    // settings
    Mode mode_ = Mode::Gravity;
    int totalParticles_ = 0;
    float duration_ = 0;  // -1: for ever
    float emissionRate_ = 0;
    Range life_, angle_, speed_, startSize_, endSize_, startSpin_, endSpin_;
    Range radialAccel_, tangentialAccel_, startRadius_, endRadius_, rotatePerSecond_;
    Vec2 gravity_, positionVariance_;
    Color4F startColor_, startColorVariance_, endColor_, endColorVariance_;
    RefPtr<Texture2D> texture_;
    BlendMode blend_ = BlendMode::Alpha;
    bool autoRemoveOnFinish_ = false;

    // state
    std::vector<Particle> particles_;
    bool active_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::array<unsigned short, 3> random_{};
    mutable std::vector<Vertex> scratch_;  // reused by draw
};

}  // namespace engine
