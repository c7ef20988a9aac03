// The player's options in the key-value store: defaults for a first start, each change on disk at
// once, and whatever a hand-edited file holds read back within range.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/UserDefault.h"
#include "store/PlayerOptions.h"
#include "support/TempDir.h"

namespace {

using nubo::PlayerOptions;

TEST(PlayerOptionsTest, AFirstStartHasFullSoundAndMotion) {
    testsupport::TempDir dir;
    // The directory is new and nothing has written to this path, so each value read below has to
    // be the default that PlayerOptions supplies for a missing key.
    engine::UserDefault store(dir.file("UserDefault.plist"));
    const PlayerOptions options(store);
    EXPECT_TRUE(options.isSoundOn());
    EXPECT_EQ(options.musicSteps(), PlayerOptions::kVolumeSteps);
    EXPECT_EQ(options.effectsSteps(), PlayerOptions::kVolumeSteps);
    EXPECT_FLOAT_EQ(options.musicVolume(), 1.0f);
    EXPECT_FALSE(options.isReducedMotion());
}

TEST(PlayerOptionsTest, EachChangeIsOnDiskAtOnceAndVolumesStayInRange) {
    testsupport::TempDir dir;
    const std::string file = dir.file("UserDefault.plist");
    {
        // This block ends the first store before the file is opened again, so the reads after it
        // come through the file and not through this store's memory.
        engine::UserDefault store(file);
        PlayerOptions options(store);
        options.setMusicSteps(-4);
        options.setEffectsSteps(99);
        options.setReducedMotion(true);
        options.setSoundOn(false);
        EXPECT_EQ(options.musicSteps(), 0);
        EXPECT_EQ(options.effectsSteps(), PlayerOptions::kVolumeSteps);
        // The steps were just read at kVolumeSteps, yet the volume is 0: switching the sound off
        // mutes the result and leaves the stored steps alone for when it comes back on.
        EXPECT_FLOAT_EQ(options.effectsVolume(), 0.0f) << "silent while the sound is off";
    }
    engine::UserDefault reopened(file);  // no flush asked for: the setters wrote
    const PlayerOptions again(reopened);
    EXPECT_EQ(again.musicSteps(), 0);
    EXPECT_EQ(again.effectsSteps(), PlayerOptions::kVolumeSteps);
    EXPECT_TRUE(again.isReducedMotion());
    EXPECT_FALSE(again.isSoundOn());
}

TEST(PlayerOptionsTest, AHandEditedFileIsReadWithinRange) {
    testsupport::TempDir dir;
    const std::string file = dir.file("UserDefault.plist");
    // The stream is a temporary that closes at the end of this statement, so the text is complete
    // on disk before the store opens it. One value lies above the range and one below.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>music_volume</key><integer>250</integer>"
                           "<key>effects_volume</key><integer>-3</integer></dict></plist>\n";
    engine::UserDefault store(file);
    const PlayerOptions options(store);
    EXPECT_EQ(options.musicSteps(), PlayerOptions::kVolumeSteps);
    EXPECT_EQ(options.effectsSteps(), 0);
    // The volume follows the clamped steps, not the stored 250. The file has no key for the sound
    // switch, so its default, on, applies.
    EXPECT_FLOAT_EQ(options.musicVolume(), 1.0f);
}

}  // namespace
