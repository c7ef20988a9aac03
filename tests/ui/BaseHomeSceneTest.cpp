/*
 * Runs a bare subclass of the home scene on the test director and checks what the base class does
 * by itself. Keys, button handlers and volume switches are driven by hand, and the outcome is read
 * back from the scene, the shared audio engine, the stored settings or the calls recorded by the
 * host. The audio engine is one shared instance, so the sound tests set the state they need before
 * they compare volumes. Scenes are handed round as raw pointers and stay valid while the director
 * or a RefPtr holds them.
 */
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "engine/MenuItemToggle.h"
#include "engine/RecordingAudioBackend.h"
#include "engine/UserDefault.h"
#include "shell/ui/BaseHomeScene.h"
#include "store/PlayerOptions.h"
#include "support/ShellFixture.h"

namespace {

class PlainScene : public nubo::BaseHomeScene {
public:
    static engine::RefPtr<PlainScene> create() { return engine::RefPtr<PlainScene>(new PlainScene()); }
};

class BaseHomeSceneTest : public testsupport::ShellFixture {
protected:
    // Returns a raw pointer although the local reference ends here: the director holds the running
    // scene and keeps it alive. A test that replaces the scene must take its own RefPtr first.
    PlainScene* runPlainScene() {
        auto scene = PlainScene::create();
        director.runWithScene(scene);
        step();
        return scene.get();
    }
};

}  // namespace

TEST_F(BaseHomeSceneTest, BackgroundStretchesToTheScreenButNeverShrinks) {
    // The axes scale independently and the factor is the larger of 1 and screen over picture. A
    // width of 1422.2 gives 1422.2 / 1136, about 1.252; a width of 960 would give 0.845 and stays
    // at 1. At 1000 x 700 the height alone grows, by 700 / 640, about 1.094.
    struct Case {
        float width, height;
        float scaleX, scaleY;
    };
    // menu-background.png is 1136 x 640.
    for (const Case& c : {Case{1422.2f, 640, 1422.2f / 1136, 1}, Case{1136, 640, 1, 1}, Case{960, 640, 1, 1},
                          Case{1000, 700, 1, 700.0f / 640}}) {
        // Set before the background is made, because its scale and its centre position are worked
        // out from this size.
        director.getOpenGLView()->setDesignResolutionSize(c.width, c.height, engine::ResolutionPolicy::ShowAll);
        auto scene = PlainScene::create();
        scene->initBackground("menu-background.png");
        EXPECT_NEAR(scene->getBgScaleX(), c.scaleX, 1e-4) << c.width;
        EXPECT_NEAR(scene->getBgScaleY(), c.scaleY, 1e-4) << c.width;
        engine::Sprite* bg = scene->getBackground();
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->getParent(), scene->getContentLayer());
        // Minus one places the picture behind siblings that keep the default order of 0.
        EXPECT_EQ(bg->getLocalZOrder(), -1);
        EXPECT_EQ(bg->getPosition(), engine::Vec2(c.width / 2, c.height / 2));
    }
}

TEST_F(BaseHomeSceneTest, BackOpensTheQuitPopupAndClosesIt) {
    loadAtlases();
    PlainScene* scene = runPlainScene();
    scene->listenForBackKey();
    scene->infoCloseButtonHandler(nullptr);  // nothing open: nothing changes
    EXPECT_EQ(scene->getOpenPopup(), nullptr);
    EXPECT_TRUE(scene->isClickable());

    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    // A weak reference watches the popup without keeping it alive, so the later check can tell a
    // destroyed popup from one that was merely detached.
    engine::WeakRef<nubo::PopupTopLayer> first = scene->getOpenPopup();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), scene);
    EXPECT_EQ(first->getLocalZOrder(), 11);
    // Another key must leave the popup alone; comparing with the first pointer also rules out that
    // it was swapped for a new one.
    director.getEventDispatcher().keyReleased(engine::KeyCode::Enter);
    EXPECT_EQ(scene->getOpenPopup(), first.get());

    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_EQ(scene->getOpenPopup(), nullptr);
    EXPECT_FALSE(first);  // removed with cleanup and gone
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // the content layer only
    // A third press opens a popup again, which shows that closing cleared the scene's record of
    // the old one.
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_NE(scene->getOpenPopup(), nullptr);
}

TEST_F(BaseHomeSceneTest, ListenersGoWhenTheSceneLeaves) {
    PlainScene* scene = runPlainScene();
    const size_t before = director.getEventDispatcher().listenerCount();
    scene->listenForBackKey();
    EXPECT_EQ(director.getEventDispatcher().listenerCount(), before + 1);
    // Without this reference the replaced scene could be destroyed, and the checks below would
    // read freed memory.
    engine::RefPtr<PlainScene> keep(scene);
    director.replaceScene(engine::Scene::create());
    step();
    EXPECT_FALSE(keep->isRunning());
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_EQ(keep->getOpenPopup(), nullptr);
    // At most, not exactly: the leaving scene may take other listeners with it that were already
    // counted in before.
    EXPECT_LE(director.getEventDispatcher().listenerCount(), before);
}

TEST_F(BaseHomeSceneTest, SoundButtonSetsBothVolumesAndKeepsTheFlag) {
    PlainScene* scene = runPlainScene();
    auto on = engine::MenuItem::create();
    auto off = engine::MenuItem::create();
    auto toggle = engine::MenuItemToggle::createWithCallback([scene](engine::Ref* s) { scene->volumeButtonHandler(s); },
                                                             {on.get(), off.get()});
    auto& audio = engine::AudioEngine::getInstance();
    EXPECT_TRUE(nubo::BaseHomeScene::isVolumeOn());

    toggle->activate();  // to "off"
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.0f);
    // A second store reads the file afresh, so false here proves the flag was written to disk. The
    // default of true makes a missing key fail the check.
    engine::UserDefault reopened(writable(engine::UserDefault::kFileName));
    EXPECT_FALSE(reopened.getBoolForKey("volume", true));

    // A new start applies the stored flag.
    audio.reset();
    // No button is pressed between the reset and this call, so the silence has to come from the
    // stored flag.
    nubo::BaseHomeScene::applyStoredVolume();
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.0f);

    toggle->activate();  // back "on"
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_TRUE(nubo::BaseHomeScene::isVolumeOn());
}

TEST_F(BaseHomeSceneTest, MusicAndEffectsPlayAtTheirOwnVolumesAndTheSwitchSilencesBoth) {
    runPlainScene();
    auto& audio = engine::AudioEngine::getInstance();
    nubo::PlayerOptions options = nubo::PlayerOptions::game();
    // Steps are tenths of full volume: 3 becomes 0.3 and 7 becomes 0.7. Two different values would
    // expose a mix-up of music and effects.
    options.setMusicSteps(3);
    options.setEffectsSteps(7);
    nubo::BaseHomeScene::applyStoredVolume();
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.7f);
    auto* recording = audio.getRecording();
    ASSERT_NE(recording, nullptr);
    // Earlier requests are dropped so that the counts of one below cover just the two calls that
    // follow.
    recording->clear();
    audio.playBackgroundMusic("sound/music-background.mp3", true);
    audio.playEffect("sound/sound-click.mp3");
    const auto music = recording->requestsOf(engine::AudioRequest::Kind::PlayMusic);
    const auto effects = recording->requestsOf(engine::AudioRequest::Kind::PlayEffect);
    ASSERT_EQ(music.size(), 1u);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FLOAT_EQ(music[0].volume, 0.3f) << "what the headless device was asked to play at";
    EXPECT_FLOAT_EQ(effects[0].volume, 0.7f);

    nubo::BaseHomeScene::setVolumeOn(false);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.0f);
    // Switching off changes the audible volume and leaves the stored steps alone, which is why
    // switching on can return to 0.3 and 0.7 instead of full volume.
    EXPECT_EQ(options.musicSteps(), 3) << "the levels wait for the sound to come back";
    nubo::BaseHomeScene::setVolumeOn(true);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.7f);
}

TEST_F(BaseHomeSceneTest, StandardButtonsGoToTheHost) {
    PlainScene* scene = runPlainScene();
    scene->rateButtonHandler(nullptr);
    scene->downloadButtonHandler(nullptr);
    scene->shareButtonHandler(nullptr);
    scene->twitterButtonHandler(nullptr);
    std::vector<std::string> methods;
    for (const auto& call : host->calls()) methods.push_back(call.method);
    // The comparison covers order as well as names; the share button reaches the host as
    // showFanpage with the page name as its argument.
    EXPECT_EQ(methods, (std::vector<std::string>{"rateButton", "downloadButton", "showFanpage", "twitterButton"}));
    EXPECT_EQ(host->callsTo("showFanpage").at(0).args.at(0).asText(), "nuboconnectgame");
    scene->exitButtonHandler(nullptr);
    EXPECT_TRUE(director.isEndRequested());
}
