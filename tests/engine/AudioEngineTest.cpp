/*
 * Checks the audio engine against its two kinds of backend: a recorder that lists requests, and an
 * sdl_mixer device that comes from a separately loaded module. Each test makes its own engine and
 * finds small generated sounds through the search paths. The device is opened at once or later; a
 * later one loads on another thread, waits for the start gate and arrives through the main
 * thread's queue, so those tests must pump that queue. The queue, the gate and FileUtils are
 * shared by the process, which is why tests clear, release or reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/ModuleAudioBackend.h"
#include "engine/StartGate.h"
#include "engine/RecordingAudioBackend.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;
using Kind = AudioRequest::Kind;

namespace {

// A mono 16-bit PCM WAV of a sine tone.
void writeWav(const std::string& path, double seconds, int rate = 22050) {
    // For 0.2 seconds at 22050 samples a second this is 4410 samples, or 8820 bytes of data at two
    // bytes each.
    auto samples = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write a value's bytes as they lie in memory, which is WAV's little-endian order
    // on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header make 36, then the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per sample frame, then bits per sample; with one 16-bit channel
    // that is 44100, 2 and 16 at the default rate.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), dataBytes);
}

// Resources in a temporary folder found through the game's search paths; log lines captured.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::createDirectories(root.file("Sound/sound"));
        // Tests ask for "sound/go.wav"; the search path "Sound" supplies the outer folder. The
        // first search path is never created here, so each lookup has to pass over it.
        writeWav(root.file("Sound/sound/go.wav"), 0.2);
        writeWav(root.file("Sound/sound/music.wav"), 0.5);
        auto& files = FileUtils::getInstance();
        files.setResourceRoot(root.path());
        files.setSearchPaths({"iphone-hd", "Sound"});
    }
    void TearDown() override {
        FileUtils::getInstance().reset();
    }
    // Only for use while the recorder is the backend: getRecording is null once a mixer device is
    // installed, and this would dereference it.
    RecordingAudioBackend& recording() { return *audio.getRecording(); }

    // Members are destroyed in reverse order, so the engine lets go of its backend before the
    // folder object with the sound files goes.
    testsupport::TempDir root;
    AudioEngine audio;
    testsupport::LogCapture log;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied because setenv may invalidate the pointer getenv gave. The name is
    // kept as a pointer and must outlive the object; the callers pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed, not left empty; hadOld_ tells the two
        // apart.
        if (hadOld_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// Holds the start gate for one scope, as the game does until its first frame.
class HeldGate {
public:
    HeldGate() { StartGate::getInstance().hold(); }
    // Released in the destructor, so a failed ASSERT that leaves the scope early cannot keep the
    // gate shut for later tests.
    ~HeldGate() { StartGate::getInstance().release(); }
};

// Runs the main thread's queue until done() holds (the module loads on a thread of its own); false
// when the limit passed first.
template <class Done>
bool pumpUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // The queue runs on the calling thread, and done() is tested after it and before the
        // clock, so a condition met in the last round still counts.
        MainThreadQueue::getInstance().runPending();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

TEST_F(AudioEngineTest, RecordsMusicRequestsWithVolumesAndState) {
    ASSERT_NE(audio.getRecording(), nullptr);
    // Drops whatever was recorded before the test's own calls, since the whole list of kinds is
    // compared below.
    recording().clear();
    audio.setBackgroundMusicVolume(0.5f);
    audio.preloadBackgroundMusic("sound/music.wav");
    audio.playBackgroundMusic("sound/music.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Out of range on purpose: the engine keeps 1.0, and the change is still recorded as the last
    // MusicVolume.
    audio.setBackgroundMusicVolume(3.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);

    std::vector<Kind> kinds;
    for (const auto& r : recording().getRequests()) kinds.push_back(r.kind);
    // Both resumes appear, also the one after the stop: the recorder lists what was asked for,
    // whether or not it had an effect.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::MusicVolume, Kind::PreloadMusic, Kind::PlayMusic, Kind::PauseMusic,
                                        Kind::ResumeMusic, Kind::StopMusic, Kind::ResumeMusic, Kind::MusicVolume}));
    auto play = recording().requestsOf(Kind::PlayMusic).at(0);
    EXPECT_EQ(play.file, "sound/music.wav");
    EXPECT_TRUE(play.found);
    EXPECT_TRUE(play.loop);
    EXPECT_FLOAT_EQ(play.volume, 0.5f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioEngineTest, RecordsEffectsAtEffectsVolumeTimesGain) {
    audio.setEffectsVolume(0.5f);
    int first = audio.playEffect("sound/go.wav");
    // The last argument is the gain: 0.5 effects volume times 0.5 gives the recorded 0.25. The one
    // before it is the pan.
    int second = audio.playEffect("sound/go.wav", true, 1.0f, -0.5f, 0.5f);
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    audio.stopAllEffects();
    auto plays = recording().requestsOf(Kind::PlayEffect, "sound/go.wav");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(plays[1].pan, -0.5f);
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].id, second);
    EXPECT_EQ(recording().requestsOf(Kind::StopAllEffects).size(), 1u);
}

TEST_F(AudioEngineTest, MissingFileIsOneLogLineNamingIt) {
    // 0 stands for no effect; effects that do start get ids above it.
    EXPECT_EQ(audio.playEffect("sound/sound-nothing.mp3"), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("sound/sound-nothing.mp3"), std::string::npos);
    audio.playBackgroundMusic("sound/no-music.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(log.lines().size(), 2u);
    auto plays = recording().requestsOf(Kind::PlayEffect);
    // The failed request is recorded too, marked as not found, so a test can see that the game
    // asked for it.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FALSE(plays[0].found);
}

TEST_F(AudioEngineTest, ResetGivesAFreshRecorder) {
    audio.setEffectsVolume(0.2f);
    audio.playEffect("sound/go.wav");
    audio.reset();
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_TRUE(recording().requestsOf(Kind::PlayEffect).empty());
    // Ids start again at 1 after a reset, which shows that no count is carried over.
    EXPECT_EQ(audio.playEffect("sound/go.wav"), 1);
}

TEST_F(AudioEngineTest, NoDeviceFallsBackToRecordingWithALogLine) {
    // SDL reads this variable when audio starts, and an unknown driver name makes the opening fail
    // on machines with or without a sound card.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(audio.useMixerBackend());
    ASSERT_NE(audio.getRecording(), nullptr);
    EXPECT_FALSE(log.lines().empty());
    audio.playEffect("sound/go.wav");
    EXPECT_EQ(recording().requestsOf(Kind::PlayEffect).size(), 1u);
}

TEST_F(AudioEngineTest, MixerOpensWithTheDummyDriverAndPlaysWav) {
    // SDL's dummy driver accepts sound without any hardware, so the real mixer can run on a build
    // machine.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto opened = ModuleAudioBackend::openNow();
    ASSERT_NE(opened, nullptr) << (log.lines().empty() ? "" : log.lines().back());
    // Taken before the move, because the engine owns the backend afterwards; the pointer holds
    // until the engine gets another backend.
    ModuleAudioBackend* mixer = opened.get();
    EXPECT_STREQ(mixer->getName(), "sdl_mixer");
    audio.setBackend(std::move(opened));
    EXPECT_EQ(audio.getRecording(), nullptr);

    audio.preloadEffect("sound/go.wav");
    // Looped, so the 0.2-second sound cannot run out before the check that it is playing.
    int id = audio.playEffect("sound/go.wav", true, 1.0f, 0.3f, 0.8f);
    EXPECT_TRUE(mixer->isEffectPlaying(id));
    audio.setEffectsVolume(0.5f);
    audio.stopEffect(id);
    EXPECT_FALSE(mixer->isEffectPlaying(id));

    audio.playBackgroundMusic("sound/music.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    // Unreadable data is a log line, not a crash.
    std::ofstream(root.file("Sound/sound/bad.mp3")) << "not a sound";
    // Earlier lines are dropped so that exactly two remain to count. The bad file exists, so it is
    // found and fails only when it is decoded.
    log.clear();
    audio.playEffect("sound/bad.mp3");
    audio.playBackgroundMusic("sound/bad.mp3");
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.useRecordingBackend();  // closes the device
}

TEST_F(AudioEngineTest, MixerPlaysMp3MusicAndEffects) {
    // The game's format, made from a WAV by the encoder when it is installed.
    std::string wav = root.file("Sound/sound/music.wav"), mp3 = root.file("Sound/sound/music.mp3");
    std::string encode = "lame --quiet '" + wav + "' '" + mp3 + "' 2>/dev/null";
    // The encoder runs only if it was found; a missing or failing encoder skips the test instead
    // of failing it.
    if (std::system("command -v lame >/dev/null 2>&1") != 0 || std::system(encode.c_str()) != 0) {
        GTEST_SKIP() << "no MP3 encoder (lame) installed";
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto opened = ModuleAudioBackend::openNow();
    ASSERT_NE(opened, nullptr);
    ModuleAudioBackend* mixer = opened.get();
    audio.setBackend(std::move(opened));
    audio.playBackgroundMusic("sound/music.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << (log.lines().empty() ? "" : log.lines().back());
    int effect = audio.playEffect("sound/music.mp3");
    EXPECT_TRUE(mixer->isEffectPlaying(effect)) << (log.lines().empty() ? "" : log.lines().back());
    audio.useRecordingBackend();
}

TEST_F(AudioEngineTest, TheDeviceOpensOnceTheGateOpensAndPlaysWhatWasAskedBefore) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // Tasks left by earlier tests would otherwise run in this one's first pump.
    MainThreadQueue::getInstance().clear();
    ModuleAudioBackend* device = nullptr;
    int looping = 0;
    int stopped = 0;
    {
        // Held before the device is asked for, so loading cannot get ahead of the requests below;
        // the end of the block releases it.
        HeldGate gate;
        auto later = ModuleAudioBackend::openLater(MainThreadQueue::getInstance());
        device = later.get();
        audio.setBackend(std::move(later));
        // The loading screen's requests, before the first frame.
        audio.setBackgroundMusicVolume(0.5f);
        audio.playBackgroundMusic("sound/music.wav", true);
        looping = audio.playEffect("sound/go.wav", true);
        stopped = audio.playEffect("sound/go.wav", true);
        // Stopped while still waiting, so this effect must not start when the device arrives,
        // whereas the other one must.
        audio.stopEffect(stopped);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "music counts as playing while the device opens";
        audio.pauseBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.resumeBackgroundMusic();
        // Gives an arrival the chance to come through; if loading ignored the gate, the next check
        // could catch it.
        MainThreadQueue::getInstance().runPending();
        EXPECT_FALSE(device->isReady()) << "nothing loads while the gate is held";
        EXPECT_STREQ(device->getName(), "loading");
    }
    // The arrival is handed over on the main thread's queue, so just sleeping here would never
    // make the device ready.
    ASSERT_TRUE(pumpUntil([&] { return device->isReady(); })) << "the device never opened";
    ASSERT_STREQ(device->getName(), "sdl_mixer") << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The id given out before the device existed still names the same effect now that the waiting
    // requests have been passed on.
    EXPECT_TRUE(device->isEffectPlaying(looping));
    EXPECT_FALSE(device->isEffectPlaying(stopped));
    // From now on requests go straight to the device.
    audio.stopEffect(looping);
    EXPECT_FALSE(device->isEffectPlaying(looping));
    audio.useRecordingBackend();
}

TEST_F(AudioEngineTest, WithoutItsModuleTheDeviceIsARecorderAndALogLineNamesTheFoldersLookedIn) {
    struct Case {
        const char* module;
        const char* logged;
    };
    for (const Case& c : {Case{"no-such-module.so", "no no-such-module.so in"},
                          // Another build's or kind's module: its entry point is not the one called.
                          Case{kHttpModuleFile, "has no nubo_open_sound_v1"}}) {
        log.clear();
        MainThreadQueue::getInstance().clear();
        // The module's file name is replaced to make loading fail in two ways: no such file, and a
        // file that lacks the entry point.
        auto later = ModuleAudioBackend::openLater(MainThreadQueue::getInstance(), c.module);
        ModuleAudioBackend* device = later.get();
        audio.setBackend(std::move(later));
        audio.playBackgroundMusic("sound/music.wav", true);
        // Ready means that the attempt is over, not that a device opened: here it ends with the
        // recorder inside the same backend object.
        ASSERT_TRUE(pumpUntil([&] { return device->isReady(); })) << c.module;
        EXPECT_STREQ(device->getName(), "recording") << c.module;
        EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "the recorder got the requests that waited";
        // One line per failure, holding both the cause and the consequence; the two searches below
        // look in that same line.
        ASSERT_EQ(log.lines().size(), 1u) << c.module;
        EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("not played"), std::string::npos) << log.lines()[0];
    }
}

TEST_F(AudioEngineTest, ADeviceLetGoBeforeItsModuleArrivesLeavesNothingBehind) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    MainThreadQueue::getInstance().clear();
    {
        // Waiting at the gate: let go at once, and nothing arrives later.
        HeldGate gate;
        auto later = ModuleAudioBackend::openLater(MainThreadQueue::getInstance());
        // A request is left waiting as well. The backend is declared after the gate and so
        // destroyed before it, while loading is still held back.
        later->playEffect(1, {"go", root.file("Sound/sound/go.wav")}, true, 1.0f, 0.0f, 1.0f);
    }
    EXPECT_EQ(MainThreadQueue::getInstance().pendingCount(), 0u);
    // Loaded, its arrival still queued for the main thread: the arrival finds it gone.
    ModuleAudioBackend::openLater(MainThreadQueue::getInstance()).reset();
    // Runs the arrival if it has been queued by now; its owner is gone, so it must do nothing and
    // log nothing.
    MainThreadQueue::getInstance().runPending();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}
