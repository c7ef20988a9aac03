// The remote configuration against a real HTTP server on 127.0.0.1: the once-a-day rule, the manifest
// and its pictures, the ad-network ids, replies that are not of their forms, and replies that come after
// the layer has gone.
#include "online/OTFLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "host/ServicesLog.h"
#include "online/OnlineFixture.h"
#include "online/PromoSystem.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "support/LogCapture.h"

namespace {

using nubo::OTFLayer;
using nubo::PromoSystem;
// Must equal the time the fixture freezes the clock at, since the ages and update times below are
// reckoned from it.
constexpr int64_t kNow = 1'700'000'000;

// Pastes its arguments into the JSON text unescaped. A caller that wants a backslash or a tab in a
// name has to pass the JSON escape for it.
std::string entry(const std::string& img, const std::string& link = "https://store.example/x") {
    return R"({"img": ")" + img + R"(", "link_qc": ")" + link + R"(", "des": "about", "md5": "0f"})";
}

std::string manifest(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]";
}

// A missing file reads as an empty string, so tests that care whether a file is there use exists()
// instead.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    // Lists this folder only and does not go down into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

class OTFLayerTest : public testsupport::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        scene = runNewScene();
        // Both replies default to empty lists, so a test has to set only the one it is about.
        gateway.answer("SAds.get", "[]");
        gateway.answer("SQuangCao.get", "[]");
    }

    // A layer on the stage whose update ran to its end (or that never started one).
    engine::RefPtr<OTFLayer> runLayer() {
        // Creating the layer already sends its requests when an update is due. The gateway's
        // answers and the last update time must therefore be set before runLayer is called.
        auto layer = OTFLayer::create("NuboConnect", "Orvel_Game", http, promo);
        scene->addChild(layer);
        settle();
        // Pictures are asked for one after another, so no pending request alone does not mean the
        // update is over. Both conditions are needed.
        EXPECT_TRUE(stepUntil([&] { return !layer->isUpdating() && http.pendingCount() == 0; }));
        return layer;
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    engine::Scene* scene = nullptr;
    // The writable folder belongs to the base class and so exists by now. promo is built on keys
    // and has to stay below it.
    engine::UserDefault keys{dir.file("UserDefault.plist")};
    PromoSystem promo{keys};
};

TEST_F(OTFLayerTest, AtMostOnceADay) {
    // A day is 86,400 seconds. One second less sends nothing, exactly a day is enough, and kNow
    // seconds ago stores 0 as the last time.
    const struct {
        int64_t secondsAgo;
        bool updates;
    } cases[] = {{86'399, false}, {86'400, true}, {kNow, true}};  // the last: never updated
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        promo.saveLastTimeUpdate(kNow - c.secondsAgo);
        // The server's counter runs on through the whole test, so each turn looks at the
        // difference.
        const size_t before = gateway.server.requestCount();
        auto layer = runLayer();
        const size_t sent = gateway.server.requestCount() - before;
        // The two are the ad ids and the manifest. Both replies are empty lists, so no picture
        // request follows.
        EXPECT_EQ(sent, c.updates ? 2u : 0u);
        layer->removeFromParentAndCleanup(true);
    }
    auto manifestAsks = gateway.requestsTo("SQuangCao.get");
    ASSERT_FALSE(manifestAsks.empty());
    EXPECT_EQ(manifestAsks[0]["game_name"], "NuboConnect");
    EXPECT_EQ(manifestAsks[0]["platform"], "android");
    EXPECT_EQ(manifestAsks[0]["publisher"], "Orvel_Game");
    EXPECT_EQ(gateway.requestsTo("SAds.get")[0]["app_name"], "NuboConnect_android");
}

TEST_F(OTFLayerTest, PicturesThatExistAreSkippedAndTheRecordsStillReplaced) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        std::ofstream(dir.file(name)) << "old";
        // A file of that name is not enough: it must also be noted as a downloaded picture. Files
        // without the note are left out of the records altogether, as the test with the game's own
        // files shows.
        promo.noteDownloaded(name);
    }
    gateway.answer("SQuangCao.get", manifest({entry("a.png"), entry("b.png"), entry("c.png")}));
    testsupport::LogCapture log;
    auto layer = runLayer();
    EXPECT_TRUE(gateway.pictureRequests().empty());
    EXPECT_EQ(layer->getSkippedCount(), 3);
    EXPECT_EQ(layer->getFetchedCount(), 0);
    EXPECT_TRUE(log.contains("Fetched 0 files, skipped 3 files."));
    // The update counts as done although nothing had to be fetched, so the next one is a day away.
    EXPECT_EQ(promo.getLastTimeUpdate(), kNow);
    // A second system over the same keys has to load the records from storage, which proves they
    // were written and not just held in memory.
    PromoSystem reread(keys);
    reread.initPromoSystem();
    ASSERT_EQ(reread.getPromotions().size(), 3u);
    EXPECT_EQ(reread.getPromotions().at(2)->promoImg, "c.png");
    EXPECT_EQ(reread.getPromotions().at(0)->promoLink, "https://store.example/x");
}

TEST_F(OTFLayerTest, AnEmptyManifestChangesNothing) {
    auto layer = runLayer();
    EXPECT_FALSE(layer->isUpdating());
    // With the time still at 0 the next layer asks again at once, without waiting a day.
    EXPECT_EQ(promo.getLastTimeUpdate(), 0);
    EXPECT_FALSE(exists(PromoSystem::kFileName));
}

TEST_F(OTFLayerTest, PicturesAreFetchedOneByOneAndWrittenUnderTheirNames) {
    // A real picture has bytes that are not text, so any change on the way to disk would show.
    const std::string png = readFile(testsupport::resourcesDir() + "/iphone-hd/shop.png");
    // The second turn repeats the first with the other scale factor, which changes the folder
    // asked for but not where files are written.
    for (const auto& [factor, folder] : {std::pair{1.0f, "hd/"}, std::pair{0.5f, "sd/"}}) {
        SCOPED_TRACE(folder);
        // Files left by the first turn would be skipped in the second, and nothing would be asked
        // for.
        std::filesystem::remove(dir.file("one.png"));
        std::filesystem::remove(dir.file("my game.png"));
        // The first turn stored today as the last update. Setting it back to 0 makes the second
        // turn due.
        promo.saveLastTimeUpdate(0);
        ASSERT_TRUE(director.setContentScaleFactor(factor));
        gateway.picture(std::string(folder) + "one.png", png);
        // The space is escaped only in the address. The file itself is written as "my game.png".
        gateway.picture(std::string(folder) + "my%20game.png", "second picture");
        gateway.answer("SQuangCao.get", manifest({entry("one.png"), entry("my game.png"), entry("gone.png")}));
        const size_t before = gateway.pictureRequests().size();
        auto layer = runLayer();
        auto asked = gateway.pictureRequests();
        // Asserted because the next lines index up to before + 1. The third request is the one for
        // gone.png.
        ASSERT_EQ(asked.size() - before, 3u);
        EXPECT_EQ(asked[before], "/lenvay/Quangcao/" + std::string(folder) + "one.png");
        EXPECT_EQ(asked[before + 1], "/lenvay/Quangcao/" + std::string(folder) + "my%20game.png");
        EXPECT_EQ(layer->getFetchedCount(), 2);  // the third is answered 404: not counted
        EXPECT_EQ(readFile(dir.file("one.png")), png);
        EXPECT_EQ(readFile(dir.file("my game.png")), "second picture");
        EXPECT_FALSE(exists("gone.png"));
        // "hd/" is part of the address only, and pictures land directly in the writable folder.
        EXPECT_FALSE(std::filesystem::exists(dir.file("hd")));
        EXPECT_EQ(promo.getPromotions().size(), 2u);  // not the one that was never written
        EXPECT_TRUE(promo.isDownloaded("one.png"));
        EXPECT_FALSE(promo.isDownloaded("gone.png"));
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(OTFLayerTest, OldPicturesNoNewRecordNamesAreDeleted) {
    std::ofstream(dir.file("old.png")) << "x";
    std::ofstream(dir.file("keep.png")) << "x";
    auto old = nubo::PromoObject::create();
    old->promoImg = "old.png";
    auto keep = nubo::PromoObject::create();
    keep->promoImg = "keep.png";
    // Both pictures are noted and recorded as if an earlier update had fetched them. The layer
    // then compares these stored records with the new manifest, so old.png goes and keep.png stays
    // without being fetched again.
    promo.noteDownloaded("old.png");
    promo.noteDownloaded("keep.png");
    promo.saveToWritePaths({old, keep}, PromoSystem::kFileName);
    gateway.picture("hd/new.png", "new");
    gateway.answer("SQuangCao.get", manifest({entry("keep.png"), entry("new.png")}));
    runLayer();
    EXPECT_FALSE(exists("old.png"));
    EXPECT_TRUE(exists("keep.png"));
    EXPECT_TRUE(exists("new.png"));
}

TEST_F(OTFLayerTest, UnsafePictureNamesAreNeverFetchedWrittenOrRecorded) {
    // The folder has to exist. Without it a write to "sub/inner.png" would fail by itself, and
    // finding nothing there would prove little.
    std::filesystem::create_directories(dir.file("sub"));
    // These texts are pasted into JSON: four backslashes here are two in the reply and one in the
    // name, and "\\t" becomes a tab. "?" and "#" would end the path of an address, while slashes
    // and dots could lead out of the folder.
    const std::vector<std::string> unsafe = {
        "../escape.png", "sub/inner.png", "sub\\\\inner.png", ".", "..", "x?y=1.png", "x#y.png", "tab\\tname.png", "",
    };
    std::vector<std::string> entries;
    for (const auto& name : unsafe) entries.push_back(entry(name));
    // A refused name drops only its own entry, so this last one must still be fetched and
    // recorded.
    entries.push_back(entry("fine.png"));
    gateway.picture("hd/fine.png", "fine");
    gateway.answer("SQuangCao.get", manifest(entries));
    testsupport::LogCapture log;
    auto layer = runLayer();
    EXPECT_EQ(gateway.pictureRequests(), std::vector<std::string>{"/lenvay/Quangcao/hd/fine.png"});
    ASSERT_EQ(promo.getPromotions().size(), 1u);
    EXPECT_EQ(promo.getPromotions().at(0)->promoImg, "fine.png");
    EXPECT_TRUE(log.contains("not a picture name"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("../escape.png")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("sub")));
}

TEST_F(OTFLayerTest, APictureOverTheLimitIsNotWritten) {
    std::ofstream(dir.file("big.png")) << "previous";
    gateway.answer("SQuangCao.get", manifest({entry("big.png")}));
    std::filesystem::remove(dir.file("big.png"));
    // One byte over the limit. The server does offer the picture, so only its size can keep it
    // from being written and counted.
    gateway.picture("hd/big.png", std::string(OTFLayer::kMaxPictureBytes + 1, 'x'));
    auto layer = runLayer();
    EXPECT_EQ(layer->getFetchedCount(), 0);
    EXPECT_FALSE(exists("big.png"));
}

TEST_F(OTFLayerTest, AManifestNotOfItsFormStoresNothing) {
    std::vector<std::string> tooMany(OTFLayer::kMaxEntries + 1, entry("a.png"));
    // An entry of the wrong form refuses the whole manifest, unlike a bad picture name, which
    // costs only its own entry. The last case repeats a good entry until there is one more than
    // kMaxEntries, so only the number of entries is wrong.
    const std::string cases[] = {
        "oops",
        R"({"img": "a.png"})",
        R"([{"img": 5}])",
        R"([{"img": "a.png", "link_qc": ["x"]}])",
        R"([1])",
        manifest({entry(std::string(300, 'n') + ".png")}),  // longer than any file name
        R"([{"img": "a.png", "des": ")" + std::string(5000, 'd') + R"("}])",
        manifest(tooMany),
    };
    for (const std::string& body : cases) {
        SCOPED_TRACE(body.substr(0, 60));
        promo.saveLastTimeUpdate(0);
        gateway.answer("SQuangCao.get", body);
        // A new capture in each turn, so that the message of an earlier case cannot satisfy this
        // one.
        testsupport::LogCapture log;
        auto layer = runLayer();
        EXPECT_TRUE(log.contains("Failed to parse manifest"));
        EXPECT_TRUE(gateway.pictureRequests().empty());
        // The time is not moved on after a bad manifest, so the next layer may ask again the same
        // day.
        EXPECT_EQ(promo.getLastTimeUpdate(), 0);
        EXPECT_FALSE(exists(PromoSystem::kFileName));
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(OTFLayerTest, AdNetworkIdsGoToTheHostInKeyOrder) {
    gateway.answer("SAds.get", R"([{"admob_bannerID": "banner-1", "campaign": "2"}, {"smaato_pubID": "pub"}])");
    runLayer();
    auto calls = host->callsTo("resetAdsNetworkId");
    // Two entries with 13 keys each. The host is called for every key of both entries, even where
    // the reply lacks it.
    ASSERT_EQ(calls.size(), 26u);
    // The first entry fills calls 0 to 12 and the second 13 to 25, so i % 13 gives the key: call
    // 19 is key 6 of the second entry.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].args.at(0).asText(), OTFLayer::kAdKeys[i % 13]);
    EXPECT_EQ(calls[2].args.at(1).asText(), "banner-1");
    // A key that the reply lacks is passed on as an empty text. campaign is the exception and
    // falls back to "1", as the last check shows.
    EXPECT_EQ(calls[0].args.at(1).asText(), "");
    EXPECT_EQ(calls[12].args.at(1).asText(), "2");
    EXPECT_EQ(calls[13 + 6].args.at(1).asText(), "pub");
    EXPECT_EQ(calls[25].args.at(1).asText(), "1");  // no campaign: "1"
}

TEST_F(OTFLayerTest, AnAdReplyNotOfItsFormChangesNothing) {
    // In the third body the first entry is good and only the second is wrong. As no call may reach
    // the host, the whole reply has to be checked before the first id is handed over.
    for (const char* body : {"oops", R"({"admob_bannerID": "x"})", R"([{"admob_bannerID": "x"}, {"campaign": 2}])", "[3]"}) {
        SCOPED_TRACE(body);
        promo.saveLastTimeUpdate(0);
        gateway.answer("SAds.get", body);
        auto layer = runLayer();
        EXPECT_EQ(host->countOf("resetAdsNetworkId"), 0u);
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(OTFLayerTest, RepliesAfterTheLayerHasGoneAreDropped) {
    std::ofstream(dir.file("a.png")) << "x";
    gateway.answer("SQuangCao.get", manifest({entry("a.png")}));
    gateway.answer("SAds.get", R"([{"campaign": "2"}])");
    {
        // Left the stage but still held: nothing more happens.
        auto held = OTFLayer::create("NuboConnect", "Orvel_Game", http, promo);
        scene->addChild(held);
        // The layer leaves before any reply is handled. The test still holds it, so the replies
        // find a living layer that has to ignore them.
        held->removeFromParentAndCleanup(true);
        settle();
        step(3);
        EXPECT_FALSE(held->isUpdating());
    }
    // Destroyed with its replies still out.
    OTFLayer::create("NuboConnect", "Orvel_Game", http, promo);
    settle();
    // A few more steps give any late work a chance to run before the checks.
    step(3);
    EXPECT_EQ(host->countOf("resetAdsNetworkId"), 0u);
    EXPECT_EQ(promo.getLastTimeUpdate(), 0);
    EXPECT_FALSE(exists(PromoSystem::kFileName));
    // Both layers did send their requests, including the one that was never on the stage. The
    // checks above therefore show replies being dropped, not requests that were never made.
    EXPECT_EQ(gateway.requestsTo("SQuangCao.get").size(), 2u);
}

// A gateway that names every file of a played data folder as a promotion picture on one day and none
// of them the next must not change, replace or delete any of them.
TEST_F(OTFLayerTest, AGatewayNamingTheGamesOwnFilesNeverTouchesThem) {
    {
        // The inner block destroys the store and the database before the folder is read, so the
        // snapshot holds their finished files.
        DataEncrypt record(dir.path());
        record.setIntegerForKey("normal-level", 7);
        ASSERT_TRUE(record.save());
        ASSERT_TRUE(record.save());  // and its backup
        auto database = engine::makeRef<DBManager>(dir.path());
        database->createTable();
        // Changes a row, so the test database carries progress that would be lost if the file were
        // replaced.
        ASSERT_TRUE(database->executeUpdate("update MapInfo set Star='3' where MapId='1'"));
        ASSERT_TRUE(database->refreshCopy());
    }
    keys.setIntegerForKey("volume", 5);
    ASSERT_TRUE(keys.flush());
    keys.setIntegerForKey("volume", 6);
    ASSERT_TRUE(keys.flush());
    ASSERT_TRUE(nubo::ServicesLog().append("submitScore 10"));
    std::ofstream(dir.file("window-settings.txt")) << "640 960";
    std::ofstream(dir.file("players-photo.png")) << "the player's own picture";
    std::ofstream(dir.file("draft.tmp")) << "the player's own notes";
    // The records' file is there from the start, so the manifest below names it as well.
    std::ofstream(dir.file(PromoSystem::kFileName)) << "<plist version=\"1.0\"><dict/></plist>";

    const std::map<std::string, std::string> before = folderFiles(dir.path());
    // Guards the test itself: if the setup wrote fewer files, the comparison at the end would pass
    // while checking too little.
    ASSERT_GE(before.size(), 11u);
    std::vector<std::string> dayOne;
    for (const auto& [name, bytes] : before) {
        dayOne.push_back(entry(name));
        // Each name is also served with other bytes, so a picture written over one of these files
        // would show in the last comparison.
        gateway.picture("hd/" + name, "not a picture");
    }
    // A new name among the existing ones shows that the update really ran and did not just refuse
    // the whole manifest.
    dayOne.push_back(entry("day-one.png"));
    gateway.picture("hd/day-one.png", "picture one");
    gateway.picture("hd/day-two.png", "picture two");
    gateway.answer("SQuangCao.get", manifest(dayOne));
    runLayer()->removeFromParentAndCleanup(true);
    // The other names are not even asked for: their files exist without being noted as downloads.
    // They get no record either, which matters on day two, when pictures that dropped out of the
    // records are deleted.
    EXPECT_EQ(gateway.pictureRequests(), std::vector<std::string>{"/lenvay/Quangcao/hd/day-one.png"});
    ASSERT_EQ(promo.getPromotions().size(), 1u);
    EXPECT_EQ(readFile(dir.file("day-one.png")), "picture one");

    // Makes a second update due. day-one.png is the one picture the first update recorded, so it
    // is also the one this update may delete.
    promo.saveLastTimeUpdate(0);
    gateway.answer("SQuangCao.get", manifest({entry("day-two.png")}));
    runLayer()->removeFromParentAndCleanup(true);
    EXPECT_FALSE(exists("day-one.png"));
    EXPECT_TRUE(exists("day-two.png"));

    // The key-value store and the records' file are the game's own to rewrite; everything else is as it was.
    const std::map<std::string, std::string> after = folderFiles(dir.path());
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        // Asserted before the at() below, which would throw for a missing name. It also covers the
        // two files whose bytes may differ, since those still have to exist.
        ASSERT_TRUE(after.count(name));
        // rfind with position 0 tests whether the name starts with the key-value store's file
        // name, so files that add an ending to it are skipped too.
        if (name.rfind(engine::UserDefault::kFileName, 0) == 0 || name == PromoSystem::kFileName) continue;
        EXPECT_EQ(after.at(name), bytes);
    }
    // A new object reads the store from disk, which shows that the level saved before both updates
    // can still be loaded.
    DataEncrypt reloaded(dir.path());
    EXPECT_EQ(reloaded.getIntegerForKey("normal-level", 0), 7);
    EXPECT_EQ(reloaded.takeNotice(), "");
}

}  // namespace
