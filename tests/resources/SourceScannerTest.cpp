// The resource-name scanner on small pieces of code written the ways the game writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/SourceScanner.h"

using restest::ResourceUse;
using restest::SourceScanner;
using restest::Wanted;

namespace {

// One use the scanner should report. It holds just the name and the kind, so a case does not pin
// the line or the wording of the reason; those two are checked in the second test.
struct Expect {
    std::string name;
    Wanted wanted;
};

// A piece of code and the uses expected from it. The test compares by index, so expect must follow
// the order scan() returns, which in these cases is the order of the names in the text. A name
// passed twice is listed twice, as "h.png" is.
struct Case {
    const char* what;
    // Scanned as text and not compiled, so a piece may use names declared nowhere, such as bar, vi
    // or menu.
    const char* code;
    std::vector<Expect> expect;
};

// Turns a kind into a word, both for the listing of what was found and for the comparison, so that
// a failure reads "frame" against "file" and not two enum values. What is neither Frame nor File
// comes out as "either".
const char* wantedName(Wanted w) { return w == Wanted::Frame ? "frame" : w == Wanted::File ? "file" : "either"; }

// Each row checks one way of telling a name. Two traced: snprintf with "%s%d.%s", "map/loading",
// i, "png" has its literal arguments filled in and its number left open, giving
// "map/loading%d.png"; for "e.png" the true inside the lambda is passed over and the outer false
// decides, giving File. Rows also check what must be absent: the logs and written files row
// expects the font alone, so one extra use there fails the size check. To cover a new form of
// call, add a row with its uses in text order.
const Case kCases[] = {
    {"engine calls",
     R"(
        auto a = engine::Sprite::createWithSpriteFrameName("a.png");
        auto b = engine::Sprite::create("b.png");
        auto l = engine::Label::createWithTTF("Loading...", "UVNBanhMi.TTF", 40);
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("atlas.plist");
        bar = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("bar.png"));
    )",
     {{"a.png", Wanted::Frame},
      {"b.png", Wanted::File},
      {"UVNBanhMi.TTF", Wanted::File},
      {"atlas.plist", Wanted::File},
      {"bar.png", Wanted::Frame}}},
    {"the last argument says frame or file; a lambda's own true does not count",
     R"(
        auto c = MenuItemSpriteScale::create("c.png", 0.95f, [](engine::Ref*) { go(true); }, true);
        auto d = MenuItemSpriteScale::create("d.png", 0.95f, std::move(cb), false);
        initButton(vi ? "e_vi.png" : "e.png", [this](engine::Ref* s) { f(s, true); }, false)->setPosition(1, 2);
    )",
     {{"c.png", Wanted::Frame}, {"d.png", Wanted::File}, {"e_vi.png", Wanted::File}, {"e.png", Wanted::File}}},
    {"widget resource type",
     R"(
        auto g = engine::ui::Button::create("g.png", "g2.png", "", engine::ui::Widget::TextureResType::PLIST);
        auto h = engine::ui::Button::create("h.png", "h.png");
        page->setBackGroundImage("i.jpg");
    )",
     {{"g.png", Wanted::Frame},
      {"g2.png", Wanted::Frame},
      {"h.png", Wanted::File},
      {"h.png", Wanted::File},
      {"i.jpg", Wanted::File}}},
    {"a helper function passes its own flag on",
     R"(
        engine::MenuItem* addButton(engine::Menu* menu, const char* name, const std::string& picture,
                                    bool fromFrameCache) {
            auto item = MenuItemSpriteScale::create(picture, 0.95f, std::move(callback), fromFrameCache);
            item->setName(name);
            return item.get();
        }
        void build() {
            addButton(menu, "boom", "boom.png", true);
            addButton(menu, "help", "map/help.png", false);
        }
    )",
     {{"boom.png", Wanted::Frame}, {"map/help.png", Wanted::File}}},
    {"lambdas: one that builds a sprite, one that picks a language",
     R"(
        auto place = [&](const char* file, float x, float y) {
            auto sprite = engine::Sprite::create(file);
            return sprite;
        };
        place("map/5 star.png", 0.5f, 0.68f);
        auto pick = [&](const char* plain, const char* vietnamese) { return vi ? vietnamese : plain; };
        auto title = engine::Sprite::createWithSpriteFrameName(win ? pick("win.png", "win_vi.png")
                                                                   : pick("lose.png", "lose_vi.png"));
    )",
     {{"map/5 star.png", Wanted::File},
      {"win.png", Wanted::Frame},
      {"win_vi.png", Wanted::Frame},
      {"lose.png", Wanted::Frame},
      {"lose_vi.png", Wanted::Frame}}},
    {"names put together",
     R"(
        for (int i = 1; i <= 10; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%d.%s", "map/loading", i, "png");
            animation->addSpriteFrameWithFile(name);
        }
        auto stars = engine::Sprite::create("map/star" + std::to_string(count) + ".png");
        icon_ = engine::Sprite::createWithSpriteFrameName(frameName("item%d.png", kind_));
        char file[24];
        std::snprintf(file, sizeof file, "CSV/level%d.json", level);
        std::string text = engine::FileUtils::getInstance().getStringFromFile(file);
    )",
     {{"map/loading%d.png", Wanted::File},
      {"map/star%d.png", Wanted::File},
      {"item%d.png", Wanted::Frame},
      {"CSV/level%d.json", Wanted::File}}},
    {"names kept in constants and arrays",
     R"(
        namespace {
        const char* const kTextures[] = {"menu.png", "map/1.jpg"};
        constexpr const char* kFont = "fonts/text.fnt";
        }
        void Scene::load() {
            for (const char* name : kTextures) engine::TextureCache::getInstance().addImageAsync(name, done);
            auto label = engine::Label::createWithBMFont(kFont, "12");
        }
    )",
     {{"menu.png", Wanted::File}, {"map/1.jpg", Wanted::File}, {"fonts/text.fnt", Wanted::File}}},
    {"sound effects get .mp3",
     R"(
        void playSound(const char* name) { engine::AudioEngine::getInstance().playEffect(soundFile(name)); }
        void go() { playSound("sound/go"); audio.preloadEffect("sound/ready.mp3"); }
    )",
     {{"sound/go.mp3", Wanted::File}, {"sound/ready.mp3", Wanted::File}}},
    {"returned by a function of the same file: its callers decide",
     R"(
        std::string LevelLayout::fileName(int level) {
            char name[48];
            std::snprintf(name, sizeof name, "CSV/level%d.json", level);
            return name;
        }
        std::string shotPath(const std::string& dir, uint64_t frame) {
            char name[64];
            std::snprintf(name, sizeof name, "sandbox-%06llu.png", static_cast<unsigned long long>(frame));
            return (std::filesystem::path(dir) / name).string();
        }
        const char* tileFace() { return "face.png"; }
        bool LevelLayout::load(int level) {
            const std::string text = engine::FileUtils::getInstance().getStringFromFile(fileName(level));
            app->saveScreenshot(shotPath(dir, frame));
            return initWithSpriteFrameName(tileFace());
        }
    )",
     {{"CSV/level%d.json", Wanted::File}, {"face.png", Wanted::Frame}}},
    {"not read from the resources: logs, comments, written files, plain text",
     R"(
        engine::log("could not read %s.png", name);  // "comment.png"
        /* "block.png" */
        app->saveScreenshot("shot.png");
        std::string path = engine::FileUtils::getInstance().getWritablePath() + kFileName;
        std::string save = engine::FileUtils::getInstance().getWritablePath() + "save.plist";
        char shot[64];
        std::snprintf(shot, sizeof shot, "board-%06llu.png", frame);
        app->saveScreenshot(dir + shot);
        auto label = engine::Label::createWithTTF("+5", "fonts/arial.ttf", 15);
        #include "shell/x.png"
    )",
     {{"fonts/arial.ttf", Wanted::File}}},
    {"a call that cannot be told accepts either; a font is a file whatever the call",
     R"(
        someWidget->show("j.png");
        if (name == "k.png") return;
        helperElsewhere("fonts/l.fnt");
    )",
     {{"j.png", Wanted::Either}, {"k.png", Wanted::Either}, {"fonts/l.fnt", Wanted::File}}},
};

// Runs one scanner over the whole table; scan() is const, so no case can depend on an earlier one
// through the scanner's plain members.
TEST(SourceScanner, tellsFramesFromFilesByTheCall) {
    SourceScanner scanner;
    for (const Case& c : kCases) {
        // The assertions below are shared by all rows, so a failure's line number does not tell
        // which row broke; the trace adds the row's description.
        SCOPED_TRACE(c.what);
        const std::vector<ResourceUse> uses = scanner.scan(c.code, "case.cpp");
        std::string got;
        // Built before the first assertion so that every failure below can print the full result.
        // The reason in brackets shows which call led to a wrong kind.
        for (const ResourceUse& u : uses) got += "  " + u.name + " " + wantedName(u.wanted) + " (" + u.how + ")\n";
        // Guards the indexing in the loop below: with unequal sizes, expect[i] could run past its
        // end. Being an ASSERT, it ends the whole test, so rows after the first wrong count are
        // not run.
        ASSERT_EQ(uses.size(), c.expect.size()) << got;
        for (size_t i = 0; i < uses.size(); ++i) {
            EXPECT_EQ(uses[i].name, c.expect[i].name) << got;
            // One side is made a std::string because EXPECT_EQ on two const char* values would
            // compare the pointers and not the text.
            EXPECT_EQ(wantedName(uses[i].wanted), std::string(wantedName(c.expect[i].wanted))) << got;
        }
    }
}

// Pins the two fields the table leaves out, the place and the reason.
TEST(SourceScanner, namesTheLineOfEachUse) {
    const std::string code = "\n\nauto s = engine::Sprite::create(\n    \"x.png\");\n";
    const std::vector<ResourceUse> uses = SourceScanner().scan(code, "play/X.cpp");
    // Stops here on an empty result, since uses[0] below would then be out of range.
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].where, "play/X.cpp:4");
    // The reason names the call without its engine:: prefix.
    EXPECT_EQ(uses[0].how, "Sprite::create");
}

}  // namespace
