// Particle systems from particle property lists: emission over the duration, removal when finished,
// both modes, embedded pictures, additive blending, determinism, and bad files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/LayerColor.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/PropertyList.h"
#include "support/LogCapture.h"
#include "support/RenderFixture.h"

using namespace engine;

namespace {

// A small gravity-mode burst: 40 particles over 0.1 s, living 0.5 s, flying up at 100 points/s.
ValueMap burst() {
    ValueMap d;
    // This is a capacity that also sets the rate: 40 particles over a 0.5 s lifespan give 80 per
    // second, so the 0.1 s duration emits only about 8 of them.
    d["maxParticles"] = 40;
    d["duration"] = 0.1;
    d["emitterType"] = 0;
    d["angle"] = 90.0;
    d["angleVariance"] = 20.0;
    d["speed"] = 100.0;
    d["speedVariance"] = 10.0;
    d["gravityx"] = 0.0;
    d["gravityy"] = -50.0;
    d["radialAcceleration"] = 0.0;
    d["tangentialAcceleration"] = 0.0;
    d["particleLifespan"] = 0.5;
    d["particleLifespanVariance"] = 0.0;
    d["startParticleSize"] = 8.0;
    d["finishParticleSize"] = 4.0;
    // Fills the eight colour keys, from startColorRed to finishColorAlpha, with 1. Particles stay
    // white and opaque all their life, so a test on the red channel finds them at any age.
    for (const char* c : {"Red", "Green", "Blue", "Alpha"}) {
        d[std::string("startColor") + c] = 1.0;
        d[std::string("finishColor") + c] = 1.0;
    }
    d["blendFuncSource"] = 770;
    d["blendFuncDestination"] = 771;
    // A bare name, looked up beside the particle file. SetUp writes the picture into fx/, so a
    // test that needs it gives its particle file a path in fx/.
    d["textureFileName"] = "spark.png";
    return d;
}

// Compresses in one deflate call, which works because the output is sized from deflateBound
// beforehand. Adding 16 to the window bits makes zlib write a gzip header and trailer instead of
// its own.
std::string gzipped(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes really written; total_out has to be read before deflateEnd
    // releases the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Packs three bytes into 24 bits and writes them as four letters, with '=' for missing bytes. The
// single byte 77 gives indices 19 and 16, so "TQ==". The casts to uint8_t keep bytes above 127
// from being sign-extended into the other bits.
std::string base64(const std::string& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += k[(n >> 18) & 63];
        out += k[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[n & 63] : '=';
    }
    return out;
}

class ParticleSystemTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
        testsupport::writePicture(dir.file("fx/spark.png"), 8, 8, {255, 255, 255, 255});
    }
    // Returns the name relative to the test directory, ready for create(). EXPECT is used because
    // the ASSERT macros do not compile in a function that returns a value.
    std::string writeParticles(const std::string& name, const ValueMap& d) {
        EXPECT_TRUE(PropertyList::writeDictToFile(d, dir.file(name)));
        return name;
    }
    // Reads the last rendered frame, so render() must come first. The count means particles only
    // while nothing else in the scene has red above 40.
    int litPixels() const {
        int n = 0;
        for (int y = 0; y < 640; y += 1)
            for (int x = 0; x < 1136; x += 1) n += frame->getPixel(x, y).r > 40;
        return n;
    }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(ParticleSystemTest, BurstEmitsOverItsDurationThenRemovesItselfWhenTheLastParticleDies) {
    auto fx = ParticleSystemQuad::create(writeParticles("fx/kill-effect.plist", burst()));
    EXPECT_EQ(fx->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(fx->getEmissionRate(), 80.0f);  // max particles / lifespan
    ASSERT_TRUE(fx->getTexture()) << "the picture is found beside the particle file";
    EXPECT_EQ(fx->getTexture()->getContentSize(), Size(8, 8));
    fx->setAutoRemoveOnFinish(true);
    fx->setPosition(500, 300);
    scene->addChild(fx);
    // Watches the system without owning it; a strong reference here would keep it alive and the
    // removal could not be seen.
    WeakRef<ParticleSystemQuad> watch(fx.get());
    fx = nullptr;  // the scene owns it now

    step(3);
    ASSERT_TRUE(watch);
    EXPECT_GT(watch->getParticleCount(), 0u);
    EXPECT_TRUE(watch->isActive());
    render();
    EXPECT_GT(litPixels(), 20);
    advance(0.1);
    EXPECT_FALSE(watch->isActive()) << "emission ends after the duration";
    // About 0.15 s have passed and each particle lives 0.5 s, so none has died yet and the live
    // count equals the number emitted.
    size_t emitted = watch->getParticleCount();
    EXPECT_GE(emitted, 6u);
    EXPECT_LE(emitted, 10u);  // about 80 per second for 0.1 s
    advance(0.5);
    EXPECT_FALSE(watch) << "gone once its last particle died";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Equal radii leave particles nothing to do but circle at 100 points, and a variance of 180
// degrees spreads them all round. The speed and gravity left over from burst() would carry them
// off the ring if this mode used them.
TEST_F(ParticleSystemTest, RadiusModeKeepsParticlesOnTheirCircle) {
    ValueMap d = burst();
    d["emitterType"] = 1;
    d["duration"] = -1.0;
    d["maxParticles"] = 60;
    d["particleLifespan"] = 2.0;
    d["maxRadius"] = 100.0;
    d["maxRadiusVariance"] = 0.0;
    d["minRadius"] = 100.0;
    d["rotatePerSecond"] = 90.0;
    d["startParticleSize"] = 4.0;
    d["finishParticleSize"] = 4.0;
    d["angleVariance"] = 180.0;
    auto fx = ParticleSystemQuad::createWithDictionary(d, dir.file("fx/ring.plist"));
    EXPECT_EQ(fx->getMode(), ParticleSystemQuad::Mode::Radius);
    fx->setPosition(568, 320);
    scene->addChild(fx);
    advance(1.0);
    EXPECT_TRUE(fx->isActive()) << "a duration of -1 emits for ever";
    render();
    int inside = 0, onRing = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 1136; ++x) {
            if (frame->getPixel(x, y).r < 40) continue;
            // Measures from the pixel's centre. A 4-point square reaches at most 2.83 from its
            // middle, which fits the tolerance of 4. Despite its name, `inside` also counts lit
            // pixels beyond the ring.
            float r = std::hypot(x + 0.5f - 568, y + 0.5f - 320);
            (std::fabs(r - 100) <= 4 ? onRing : inside)++;
        }
    }
    EXPECT_GT(onRing, 100);
    EXPECT_EQ(inside, 0);
}

TEST_F(ParticleSystemTest, EmbeddedPicturesAndAdditiveBlending) {
    testsupport::writePicture(dir.file("green.png"), 16, 16, {0, 255, 0, 255});
    std::ifstream in(dir.file("green.png"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ValueMap d = burst();
    // No such file is written, so the texture can only come from the embedded data.
    d["textureFileName"] = "not-on-disk.png";
    d["textureImageData"] = base64(gzipped(png));
    d["blendFuncSource"] = 770;
    d["blendFuncDestination"] = 1;
    // Without speed or gravity the particles stay stacked on the emitter and cover 192 to 208 on
    // both axes. The probe at 220 therefore sees the bare red layer.
    d["speed"] = 0.0;
    d["speedVariance"] = 0.0;
    d["angleVariance"] = 0.0;
    d["gravityy"] = 0.0;
    d["startParticleSize"] = 16.0;
    d["finishParticleSize"] = 16.0;
    auto fx = ParticleSystemQuad::createWithDictionary(d, dir.file("embedded.plist"));
    ASSERT_TRUE(fx->getTexture());
    EXPECT_EQ(fx->getTexture()->getContentSize(), Size(16, 16));
    EXPECT_EQ(fx->getBlendMode(), BlendMode::Additive);
    scene->addChild(LayerColor::create({255, 0, 0, 255}));
    fx->setPosition(200, 200);
    scene->addChild(fx);
    step(2);
    render();
    EXPECT_EQ(probe(200, 200), Color4B(255, 255, 0, 255)) << "green added to red";
    EXPECT_EQ(probe(220, 200), Color4B(255, 0, 0, 255));
}

TEST_F(ParticleSystemTest, OwnRandomnessIsRepeatableAndLeavesTheGamesSequenceAlone) {
    // Clears the previous run's system first, so each frame shows one burst. The seed is set
    // before the first step, ahead of any emission.
    auto run = [&](uint32_t seed) {
        Director::getInstance().getRunningScene()->removeAllChildren();
        auto fx = ParticleSystemQuad::createWithDictionary(burst(), dir.file("fx/x.plist"));
        fx->setRandomSeed(seed);
        fx->setPosition(500, 300);
        Director::getInstance().getRunningScene()->addChild(fx);
        step(12);
        render();
        return frame;
    };
    srand48(7);
    long first = lrand48();
    srand48(7);
    auto a = run(1);
    EXPECT_EQ(lrand48(), first) << "particles draw no number from lrand48";
    auto b = run(1);
    auto c = run(2);
    // Counts pixels whose lit state agrees. Two blank frames would agree everywhere, so `lit`
    // proves there was something to compare. For another seed, one differing pixel is enough.
    int sameAB = 0, sameAC = 0, lit = 0;
    for (int y = 200; y < 400; ++y) {
        for (int x = 400; x < 600; ++x) {
            bool la = a->getPixel(x, y).r > 40, lb = b->getPixel(x, y).r > 40, lc = c->getPixel(x, y).r > 40;
            lit += la;
            sameAB += la == lb;
            sameAC += la == lc;
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(sameAB, 200 * 200);
    EXPECT_LT(sameAC, 200 * 200);
}

TEST_F(ParticleSystemTest, BadFilesLogAndGiveFinishedSystems) {
    // The text breaks off with its tags open. The temporary stream closes at the end of the
    // statement, so the file is complete on disk before it is read.
    std::ofstream(dir.file("corrupt.plist")) << "<plist><dict><key>maxParticles</key><integer>5";
    ValueMap none = burst();
    none["maxParticles"] = 0;
    writeParticles("none.plist", none);
    ValueMap huge = burst();
    huge["maxParticles"] = 50000000;
    writeParticles("huge.plist", huge);
    ValueMap noPicture = burst();
    noPicture["textureFileName"] = "lost.png";
    noPicture["textureImageData"] = "!!not base64!!";
    writeParticles("nopicture.plist", noPicture);

    testsupport::LogCapture logs;
    auto missing = ParticleSystemQuad::create("missing.plist");
    auto corrupt = ParticleSystemQuad::create("corrupt.plist");
    auto empty = ParticleSystemQuad::create("none.plist");
    auto capped = ParticleSystemQuad::create("huge.plist");
    auto squares = ParticleSystemQuad::create("nopicture.plist");
    for (const char* name : {"missing.plist", "corrupt.plist", "none.plist", "huge.plist", "lost.png"}) {
        EXPECT_TRUE(logs.contains(name)) << name;
    }
    EXPECT_TRUE(missing->isFinished());
    EXPECT_TRUE(corrupt->isFinished());
    EXPECT_TRUE(empty->isFinished());
    EXPECT_EQ(capped->getTotalParticles(), 10000);
    EXPECT_EQ(squares->getTexture(), nullptr);
    // The capped system is left out, being usable. The RefPtrs above still own these four, so the
    // raw pointers stay valid even after a system leaves the scene.
    for (auto* fx : {missing.get(), corrupt.get(), empty.get(), squares.get()}) {
        fx->setAutoRemoveOnFinish(true);
        fx->setPosition(300, 300);
        scene->addChild(fx);
    }
    step(2);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "the three unusable systems removed themselves at once";
    render();
    EXPECT_GT(litPixels(), 20) << "particles without a picture are plain squares";
}
