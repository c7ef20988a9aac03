// The game binary as a separate process: bad options and scripts exit 2 naming the fault, a normal
// start prints nothing but real problems, --verbose brings the game's progress lines back, and two
// runs of one script give the same pictures byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/UserDefault.h"
#include "store/PlayerOptions.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

using ::testing::HasSubstr;

namespace {

struct Outcome {
    int status = -1;
    std::string out;  // standard output and standard error, in that order
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CommandLineTest : public ::testing::Test {
protected:
    // Runs the game with its output kept apart; the gateway is a port nobody listens on.
    Outcome run(const std::string& args, const std::string& env = "") {
        const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
        std::string command = "env -u NUBO_LOG -u NUBO_DATA_DIR NUBO_GATEWAY=http://127.0.0.1:" +
                              std::to_string(testsupport::TestHttpServer::unusedPort()) + " " + env + " " +
                              NUBO_GAME_BINARY + " " + args + " >" + out + " 2>" + err;
        int raw = std::system(command.c_str());
        Outcome o;
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(out);
        o.err = slurp(err);
        return o;
    }
    std::string script(const std::string& text) {
        std::string path = dir.file("script-" + std::to_string(++scripts) + ".txt");
        std::ofstream(path) << text;
        return path;
    }
    std::string headless(const std::string& data) {
        return "--headless --now 1700000000 --data-dir " + dir.file(data);
    }

    testsupport::TempDir dir;
    int scripts = 0;
};

}  // namespace

TEST_F(CommandLineTest, BadOptionsAndScriptsExitTwoNamingTheFault) {
    const std::string folder = dir.path();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--level 161", "--level takes a level number from 1 to 160"},
        {"--board-sandbox 200", "--board-sandbox takes a level number from 1 to 160"},
        {"--data-dir ''", "--data-dir takes a folder"},
        {"--headless --dt 0.00000001", "--dt takes a frame time"},
        {headless("a") + " --script " + dir.file("missing.txt"), "cannot read the script"},
        {headless("a") + " --script " + folder, "is a folder"},
        {headless("a") + " --script " + script("10 tap 1 2\n20 key home\n"), "script line 2: unknown key \"home\""},
    };
    for (const auto& [args, message] : cases) {
        Outcome o = run(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_THAT(o.err, HasSubstr(message)) << args;
    }
}

TEST_F(CommandLineTest, AnUnknownOptionIsOneLineAndAPointerToHelp) {
    for (const char* args : {"--bogus", "--level=2 --nope", "-q"}) {
        Outcome o = run(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
        EXPECT_THAT(o.err, ::testing::StartsWith("nubo-connect: ")) << args;
        EXPECT_THAT(o.err, ::testing::EndsWith("\nTry 'nubo-connect --help' for more information.\n")) << args;
        EXPECT_EQ(o.out, "") << args;
    }
}

TEST_F(CommandLineTest, VersionAndHelp) {
    for (const char* args : {"--version", "-V", "--vers"}) {
        Outcome version = run(args);
        EXPECT_EQ(version.status, 0) << args;
        EXPECT_THAT(version.out, ::testing::MatchesRegex("nubo-connect [0-9]+\\.[0-9]+\\.[0-9]+\n")) << args;
    }
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--verbose", "--version", "--script", "f11", "P pauses"}) {
        EXPECT_THAT(help.out, HasSubstr(option));
    }
}

TEST_F(CommandLineTest, ANormalStartIsQuietAndVerboseShowsTheGamesLines) {
    // Through the splash to the home scene and a while on it, in English.
    // The gateway is down: that is the one line, however many requests fail.
    Outcome quiet = run(headless("quiet") + " --frames 400");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_LE(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;
    if (!quiet.err.empty()) {
        EXPECT_THAT(quiet.err, ::testing::StartsWith("http GET http://127.0.0.1:"));
    }
    EXPECT_THAT(quiet.err, ::testing::Not(HasSubstr("sql:")));

    Outcome verbose = run(headless("verbose") + " --frames 400 --verbose");
    EXPECT_EQ(verbose.status, 0);
    for (const char* line : {"------frameSize-------", "loaded = 12", "create game table", "sql: insert into MapInfo"}) {
        EXPECT_THAT(verbose.err, HasSubstr(line));
    }
    Outcome env = run(headless("env") + " --frames 10", "NUBO_LOG=debug");
    EXPECT_THAT(env.err, HasSubstr("------frameSize-------"));
    EXPECT_EQ(run(headless("env") + " --frames 10", "NUBO_LOG=loud").status, 2);

    // No gateway set up at all: the built-in local address that does not answer is no news.
    Outcome unset = run(headless("unset") + " --frames 400", "NUBO_GATEWAY=");
    EXPECT_EQ(unset.status, 0);
    EXPECT_EQ(unset.err, "");

    Outcome french = run(headless("fr") + " --frames 10 --lang fr");
    EXPECT_EQ(french.status, 0);
    EXPECT_EQ(french.err, "--lang fr: the game has no such language; playing in English\n");
}

TEST_F(CommandLineTest, PadLinesDriveTheGameThroughAControllerWithoutAWindow) {
    // Home after the splash; the pad's A shows the focus, A again opens the map.
    const std::string pads = script("240 shot home\n250 pad a\n254 pad a\n300 shot map\n");
    const std::string keys = script("240 shot home\n250 key enter\n254 key enter\n300 shot map\n");
    Outcome withPad = run(headless("pad") + " --screenshots " + dir.file("pad-shots") + " --script " + pads);
    ASSERT_EQ(withPad.status, 0) << withPad.err;
    Outcome withKeys = run(headless("keys") + " --screenshots " + dir.file("key-shots") + " --script " + keys);
    ASSERT_EQ(withKeys.status, 0) << withKeys.err;
    EXPECT_NE(slurp(dir.file("pad-shots/home.png")), slurp(dir.file("pad-shots/map.png"))) << "the map came";
    EXPECT_EQ(slurp(dir.file("pad-shots/map.png")), slurp(dir.file("key-shots/map.png"))) << "as the keys bring it";
}

TEST_F(CommandLineTest, TwoRunsOfOneScriptGiveTheSamePicturesByteForByte) {
    // The splash, home (which appears after the textures load) and a level reached by taps.
    const std::string path = script("100 shot splash\n200 shot home\n240 tap 561 299\n300 shot map\n");
    std::array<std::string, 2> shots = {dir.file("shots-1"), dir.file("shots-2")};
    for (int i = 0; i < 2; ++i) {
        Outcome o = run(headless("repeat-" + std::to_string(i)) + " --script " + path + " --screenshots " + shots[i]);
        ASSERT_EQ(o.status, 0) << o.err;
    }
    for (const char* name : {"splash", "home", "map"}) {
        std::string first = slurp(shots[0] + "/" + name + ".png");
        EXPECT_GT(first.size(), 1000u) << name;
        EXPECT_TRUE(first == slurp(shots[1] + "/" + name + ".png")) << name << " differs between the runs";
    }
}

namespace {

// Where the final score sits in a replay's header (docs/replays.md): after the magic, format, mode,
// version text, level, seed, level type, gems, furthest level, day and the screen's two sizes.
size_t finalScoreOffset(const std::string& replay) {
    const size_t versionLength = static_cast<unsigned char>(replay.at(10));
    return 11 + versionLength + 4 + 8 + 4 + 4 + 4 + 8 + 4 + 4;
}

}  // namespace

// Key lines from the home screen into the options (the Tab ring runs PLAY, shop, trophy, the three
// bottom buttons, then the gear), and one line every four frames after.
std::string optionsScript(const std::vector<std::string>& keys) {
    std::vector<std::string> lines(7, "tab");
    lines.push_back("enter");  // the gear: the options open
    lines.push_back("tab");    // the focus shows on the music's "-"
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.push_back("back");
    std::string text;
    int frame = 240;
    for (const std::string& key : lines) {
        text += std::to_string(frame) + " key " + key + "\n";
        frame += 4;
    }
    return text;
}

TEST_F(CommandLineTest, TheOptionsAreSavedAsTheyChangeAndTheNextStartHasThem) {
    const std::string data = dir.file("options");
    // Music two steps down, effects three, reduced motion on, fullscreen on.
    const std::string first = script(optionsScript({"enter", "enter", "down", "enter", "enter", "enter", "down",
                                                    "enter", "down", "enter"}));
    Outcome o = run(headless("options") + " --frames 400 --script " + first);
    ASSERT_EQ(o.status, 0) << o.err;
    {
        engine::UserDefault store(data + "/UserDefault.plist");
        const nubo::PlayerOptions options(store);
        EXPECT_EQ(options.musicSteps(), 8);
        EXPECT_EQ(options.effectsSteps(), 7);
        EXPECT_TRUE(options.isReducedMotion());
    }
    EXPECT_EQ(slurp(data + "/window-settings.txt").rfind("fullscreen=1\n", 0), 0u);

    // The next start begins from there: one step each way and both switches flipped land on values
    // a first start could not give (music 9, effects 10, motion on, fullscreen on).
    const std::string second = script(optionsScript({"enter", "down", "right", "enter", "down", "enter", "down",
                                                     "enter"}));
    o = run(headless("options") + " --frames 400 --script " + second);
    ASSERT_EQ(o.status, 0) << o.err;
    engine::UserDefault store(data + "/UserDefault.plist");
    const nubo::PlayerOptions options(store);
    EXPECT_EQ(options.musicSteps(), 7);
    EXPECT_EQ(options.effectsSteps(), 8);
    EXPECT_FALSE(options.isReducedMotion());
    EXPECT_EQ(slurp(data + "/window-settings.txt").rfind("fullscreen=0\n", 0), 0u);
}

TEST_F(CommandLineTest, AFinishedRunsReplayVerifiesAndAnEditedOneNamesItsFrame) {
    Outcome played = run(headless("data") + " --autoplay --level 3");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string best = dir.file("data/replays/best-normal-3.nrp");
    const std::string bytes = slurp(best);
    ASSERT_FALSE(bytes.empty()) << "the won level's replay is kept as its best";
    EXPECT_EQ(slurp(dir.file("data/replays/last-1.nrp")), bytes);

    Outcome verified = run("--headless --replay " + best + " --verify");
    ASSERT_EQ(verified.status, 0) << verified.err;
    EXPECT_THAT(verified.out, ::testing::MatchesRegex("score [0-9]+\n"));
    const size_t at = finalScoreOffset(bytes);
    int32_t claimed = 0;
    for (int i = 0; i < 4; ++i) claimed |= static_cast<int32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    EXPECT_EQ(verified.out, "score " + std::to_string(claimed) + "\n");

    std::string more = bytes;
    more[at + 1] = static_cast<char>(more[at + 1] + 1);  // 256 points more than the run made
    const std::string edited = dir.file("edited.nrp");
    std::ofstream(edited, std::ios::binary) << more;
    Outcome refused = run("--headless --replay " + edited + " --verify");
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("went otherwise at frame "));
    EXPECT_THAT(refused.err, HasSubstr("where the recording claims " + std::to_string(claimed + 256)));
    EXPECT_EQ(refused.out, "");

    const std::string huge = dir.file("huge.nrp");
    {
        std::ofstream out(huge, std::ios::binary);
        out << bytes.substr(0, 8) << std::string(10u << 20, '\0');
    }
    Outcome tooLarge = run("--headless --replay " + huge + " --verify");
    EXPECT_EQ(tooLarge.status, 2);
    EXPECT_THAT(tooLarge.err, HasSubstr("larger than a replay can be"));
    Outcome notOne = run("--headless --replay " + script("1 tap 10 10\n") + " --verify");
    EXPECT_EQ(notOne.status, 2);
    EXPECT_THAT(notOne.err, HasSubstr("not a replay"));
    EXPECT_EQ(run("--verify").status, 2);
}

namespace {

// A second game on a data folder in use would roll the first one's record back: it says so and exits 2.
TEST_F(CommandLineTest, ASecondGameOnTheSameDataFolderSaysSoAndExits2) {
    const std::string data = dir.file("shared");
    ASSERT_TRUE(std::filesystem::create_directories(data));
    const int held = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // as the first game holds it
    Outcome second = run(headless("shared") + " --frames 1");
    EXPECT_EQ(second.status, 2);
    EXPECT_THAT(second.err, HasSubstr("another game is already playing from the data folder"));
    EXPECT_FALSE(std::filesystem::exists(data + "/UserData.zqd"));
    ::close(held);
    EXPECT_EQ(run(headless("shared") + " --frames 1").status, 0) << "free again once the first has gone";
}

}  // namespace
