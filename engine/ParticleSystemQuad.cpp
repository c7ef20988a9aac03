// Particle systems: reading the particle property list, emitting, stepping and drawing particles.
#include "engine/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MediaText.h"
#include "engine/PropertyList.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr int kMostParticles = 10000;  // a larger count in a file is a mistake, not a wish
constexpr uint32_t kDefaultSeed = 0x4E75626Fu;
constexpr int kGlOne = 1;

// A missing key and a value that is infinite or not a number both give the fallback, so no such
// value reaches the settings.
float num(const ValueMap& d, const char* key, float fallback = 0.0f) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    float v = it->second.asFloat();
    return std::isfinite(v) ? v : fallback;
}

Color4F colour(const ValueMap& d, const std::string& prefix) {
    return {num(d, (prefix + "Red").c_str()), num(d, (prefix + "Green").c_str()), num(d, (prefix + "Blue").c_str()),
            num(d, (prefix + "Alpha").c_str())};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ParticleSystemQuad::ParticleSystemQuad() {
    setAnchorPoint({0.5f, 0.5f});
    setRandomSeed(kDefaultSeed);
}

ParticleSystemQuad::~ParticleSystemQuad() = default;

// Does not return null for a bad file: when it is missing or unusable the caller gets a system
// without its settings, and a log line.
RefPtr<ParticleSystemQuad> ParticleSystemQuad::create(const std::string& plistFile) {
    RefPtr<ParticleSystemQuad> system(new ParticleSystemQuad());
    std::string path = FileUtils::getInstance().fullPathForFilename(plistFile);
    if (path.empty()) {
        log("ParticleSystemQuad: no particle file %s", plistFile.c_str());
        return system;
    }
    ValueMap d = PropertyList::readDictFromFile(path);
    if (!system->initWithDictionary(d, path)) log("ParticleSystemQuad: particle file %s is unusable", plistFile.c_str());
    return system;
}

RefPtr<ParticleSystemQuad> ParticleSystemQuad::createWithDictionary(const ValueMap& dictionary, const std::string& source) {
    RefPtr<ParticleSystemQuad> system(new ParticleSystemQuad());
    if (!system->initWithDictionary(dictionary, source)) {
        log("ParticleSystemQuad: particle settings %s are unusable", source.c_str());
    }
    return system;
}

bool ParticleSystemQuad::initWithDictionary(const ValueMap& d, const std::string& source) {
    int maxParticles = static_cast<int>(num(d, "maxParticles"));
    // Refused before any setting is written, so a failed call leaves the system as it was.
    if (d.empty() || maxParticles <= 0) return false;
    if (maxParticles > kMostParticles) {
        log("ParticleSystemQuad: %s asks for %d particles; using %d", source.c_str(), maxParticles, kMostParticles);
        maxParticles = kMostParticles;
    }
    totalParticles_ = maxParticles;
    particles_.reserve(static_cast<size_t>(totalParticles_));
    duration_ = num(d, "duration", -1);
    // Anything but 1, a missing key included, means gravity mode.
    mode_ = static_cast<int>(num(d, "emitterType")) == 1 ? Mode::Radius : Mode::Gravity;
    angle_ = {num(d, "angle"), num(d, "angleVariance")};
    life_ = {std::max(0.0f, num(d, "particleLifespan")), num(d, "particleLifespanVariance")};
    startSize_ = {num(d, "startParticleSize"), num(d, "startParticleSizeVariance")};
    endSize_ = {num(d, "finishParticleSize", -1), num(d, "finishParticleSizeVariance")};
    startSpin_ = {num(d, "rotationStart"), num(d, "rotationStartVariance")};
    endSpin_ = {num(d, "rotationEnd"), num(d, "rotationEndVariance")};
    startColor_ = colour(d, "startColor");
    startColorVariance_ = colour(d, "startColorVariance");
    endColor_ = colour(d, "finishColor");
    endColorVariance_ = colour(d, "finishColorVariance");
    positionVariance_ = {num(d, "sourcePositionVariancex"), num(d, "sourcePositionVariancey")};
    // The source position moves the node itself. Particles are placed relative to the node, so a
    // later setPosition by the caller replaces the file's place.
    setPosition(num(d, "sourcePositionx"), num(d, "sourcePositiony"));
    // gravity mode
    gravity_ = {num(d, "gravityx"), num(d, "gravityy")};
    speed_ = {num(d, "speed"), num(d, "speedVariance")};
    radialAccel_ = {num(d, "radialAcceleration"), num(d, "radialAccelVariance")};
    tangentialAccel_ = {num(d, "tangentialAcceleration"), num(d, "tangentialAccelVariance")};
    // radius mode
    startRadius_ = {num(d, "maxRadius"), num(d, "maxRadiusVariance")};
    // A particle starts at the file's maxRadius and ends at its minRadius.
    endRadius_ = {num(d, "minRadius"), num(d, "minRadiusVariance")};
    rotatePerSecond_ = {num(d, "rotatePerSecond"), num(d, "rotatePerSecondVariance")};

    emissionRate_ = num(d, "emissionRate", 0);
    // Without a rate in the file, the system is given the one that keeps it about full: 100
    // particles living 2 seconds need 50 a second. With no lifetime the full count per second is
    // used, which avoids dividing by zero.
    if (emissionRate_ <= 0) emissionRate_ = life_.value > 0 ? totalParticles_ / life_.value : static_cast<float>(totalParticles_);
    blend_ = static_cast<int>(num(d, "blendFuncDestination", 771)) == kGlOne ? BlendMode::Additive : BlendMode::Alpha;
    loadTexture(d, source);
    active_ = true;
    return true;
}

// Tries the picture named beside the source, then the one embedded in the settings. When both fail
// the system stays usable, which is why nothing is returned.
void ParticleSystemQuad::loadTexture(const ValueMap& d, const std::string& source) {
    std::string name = d.count("textureFileName") ? d.at("textureFileName").asString() : std::string();
    auto& cache = TextureCache::getInstance();
    if (!name.empty()) {
        std::string path = mediatext::resolveBeside(source, name);
        if (!path.empty()) texture_ = cache.addImage(path);
        if (texture_) return;
    }
    std::string embedded = d.count("textureImageData") ? d.at("textureImageData").asString() : std::string();
    if (!embedded.empty()) {
        // With the source in the key, systems made from the same file share one decoded picture,
        // and equal picture names in different files do not clash.
        std::string key = source + "#" + name;
        if (Texture2D* cached = cache.getTextureForKey(key)) {
            texture_ = cached;
            return;
        }
        auto packed = mediatext::decodeBase64(embedded);
        auto png = packed ? mediatext::inflate(*packed) : std::nullopt;
        if (png) texture_ = Texture2D::createWithImageData(png->data(), png->size(), source + " (embedded picture)");
        if (texture_) {
            cache.addTexture(texture_, key);
            return;
        }
    }
    log("ParticleSystemQuad: %s: no readable picture (%s); particles drawn as squares", source.c_str(),
        name.empty() ? "none named" : name.c_str());
}

void ParticleSystemQuad::setRandomSeed(uint32_t seed) {
    // The same state layout as srand48: the seed in the high 32 bits, 0x330E below.
    random_ = {0x330E, static_cast<unsigned short>(seed & 0xFFFF), static_cast<unsigned short>(seed >> 16)};
}

// erand48 gives a number from 0 up to 1 and moves random_ on; 0.25 becomes -0.5 here. The state
// belongs to this system, so other systems do not disturb its sequence.
float ParticleSystemQuad::random11() { return static_cast<float>(erand48(random_.data()) * 2.0 - 1.0); }

void ParticleSystemQuad::onEnter() {
    // The base call comes first so that the node already counts as running and scheduleUpdate
    // starts unpaused.
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystemQuad::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Ends emission only: particles already alive go on in update until their time runs out.
void ParticleSystemQuad::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystemQuad::resetSystem() {
    if (totalParticles_ <= 0) return;
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Colour, size and spin get a start value and a change per second here, so update only has to add.
// The random draws come in a fixed order: inserting or moving one changes everything that follows
// from the same seed.
void ParticleSystemQuad::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, vary(life_));
    p.position = {positionVariance_.x * random11(), positionVariance_.y * random11()};
    Color4F start{clamp01(startColor_.r + startColorVariance_.r * random11()),
                  clamp01(startColor_.g + startColorVariance_.g * random11()),
                  clamp01(startColor_.b + startColorVariance_.b * random11()),
                  clamp01(startColor_.a + startColorVariance_.a * random11())};
    Color4F end{clamp01(endColor_.r + endColorVariance_.r * random11()),
                clamp01(endColor_.g + endColorVariance_.g * random11()),
                clamp01(endColor_.b + endColorVariance_.b * random11()),
                clamp01(endColor_.a + endColorVariance_.a * random11())};
    p.color = start;
    // The floor keeps the divisions below finite for a particle with no lifetime, which update
    // removes at its first step.
    float ttl = std::max(p.timeToLive, 1e-6f);
    // Red going from 1 to 0 over 2 seconds gives -0.5 a second.
    p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};
    p.size = std::max(0.0f, vary(startSize_));
    // A setting of exactly -1 means the particle keeps its starting size; the test looks at the
    // setting before any variance.
    float endSize = endSize_.value == -1 ? p.size : std::max(0.0f, vary(endSize_));
    p.deltaSize = (endSize - p.size) / ttl;
    p.rotation = vary(startSpin_);
    p.deltaRotation = (vary(endSpin_) - p.rotation) / ttl;
    float a = vary(angle_) * kDegToRad;
    if (mode_ == Mode::Gravity) {
        float s = vary(speed_);
        p.direction = {std::cos(a) * s, std::sin(a) * s};
        p.radialAccel = vary(radialAccel_);
        p.tangentialAccel = vary(tangentialAccel_);
    } else {
        p.radius = vary(startRadius_);
        p.deltaRadius = (vary(endRadius_) - p.radius) / ttl;
        p.angle = a;
        // Stored in radians per second, whatever the field's name says, because update adds it to
        // p.angle, which is in radians.
        p.degreesPerSecond = vary(rotatePerSecond_) * kDegToRad;
    }
    particles_.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        const float interval = 1.0f / emissionRate_;
        // No further time is gathered while the system is full, so a long full spell is not
        // followed by a burst.
        if (static_cast<int>(particles_.size()) < totalParticles_) emitCounter_ += dt;
        // At 50 a second the interval is 0.02: a frame of 0.05 emits two particles and carries
        // 0.01 over to the next.
        while (static_cast<int>(particles_.size()) < totalParticles_ && emitCounter_ > interval) {
            addParticle();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        if (duration_ != -1 && duration_ < elapsed_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap and i stays put, so the moved one is stepped next.
            // This avoids shifting the list, but particles do not stay in order of birth.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::Gravity) {
            Vec2 radial;
            float len = p.position.length();
            // A particle exactly at the emitter's centre has no outward direction, and its zero
            // length must not be divided by.
            if (len > 0) radial = p.position / len;
            // The outward direction turned a quarter anticlockwise: {1, 0} pushes along {0, 1}. It
            // must be taken before the next line scales radial.
            Vec2 tangential{-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
            radial = radial * p.radialAccel;
            p.direction += (radial + tangential + gravity_) * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The minus signs put angle 0 to the left of the emitter: radius 10 gives {-10, 0}.
            p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        // Rounding may carry a channel slightly outside 0 to 1; draw clamps it when it makes the
        // bytes.
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
                   p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Must stay last: the system may be gone when this returns, so no member may be used after it.
    finishIfDone();
}

void ParticleSystemQuad::finishIfDone() {
    if (!autoRemoveOnFinish_ || !isFinished() || !getParent()) return;
    // Removing ourselves may drop the last reference: keep this object until we have returned.
    RefPtr<ParticleSystemQuad> keep(this);
    removeFromParent();
}

void ParticleSystemQuad::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    if (particles_.empty() || opacity == 0) return;
    const bool textured = texture_ && !texture_->isEmpty();
    scratch_.clear();
    // Each particle takes six vertices, two triangles of three.
    scratch_.reserve(particles_.size() * 6);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        // The particle's alpha is scaled by the node's opacity: 0.5 becomes 128, and at opacity
        // 128 ends as 64.
        Color4B c{byte(p.color.r), byte(p.color.g), byte(p.color.b),
                  static_cast<uint8_t>(byte(p.color.a) * opacity / 255)};
        if (c.a == 0) continue;
        float h = p.size / 2;
        float rad = -p.rotation * kDegToRad;  // clockwise
        float cr = std::cos(rad), sr = std::sin(rad);
        auto corner = [&](float x, float y) {
            // The corner is turned about the particle's own centre first; the node's transform
            // then places the result.
            return transform.apply({p.position.x + x * cr - y * sr, p.position.y + x * sr + y * cr});
        };
        // The second texture coordinate runs downwards, so the top corners take 0 and the bottom
        // ones 1.
        Vertex bl{corner(-h, -h), c, {0, 1}}, br{corner(h, -h), c, {1, 1}}, tr{corner(h, h), c, {1, 0}},
            tl{corner(-h, h), c, {0, 0}};
        scratch_.insert(scratch_.end(), {bl, br, tr, bl, tr, tl});
    }
    if (!scratch_.empty()) renderer.drawTriangles(textured ? texture_.get() : nullptr, scratch_.data(), scratch_.size(), blend_);
}

}  // namespace engine
