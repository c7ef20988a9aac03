// The enciphered store: file format, round trips, damaged and foreign files, failed and cut-short saves.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "StoreTestEnv.h"
#include "support/FileSizeLimit.h"
#include "store/AesCipher.h"

namespace {

// Drives the enciphered key-value store through real files, comparing what one instance saves with
// what a newly built instance loads from the same directory. An image is a 48-byte head, with the
// 32-byte key first and the 16-byte IV after it, followed by AES-256-CBC blocks of zero-filled XML
// text. The helpers take such images apart or build them from chosen text, so a case can check the
// format without relying on the store's own reader or writer. Later cases kill a process during a
// save, damage the record in many ways, and check that the backup from the save before takes over.
// Cases that loop over damage empty the directory between passes where a leftover backup would
// change the result.
std::string toHex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Deciphers a file image with the key and IV from its head: every whole block after the head.
std::vector<uint8_t> decipher(const std::vector<uint8_t>& image) {
    // The image must hold at least 48 bytes, since the subtraction is unsigned and would wrap
    // below that. The division drops a trailing partial block: 48 + 37 bytes give 2 blocks.
    size_t blocks = (image.size() - 48) / 16;
    std::vector<uint8_t> plain(blocks * 16);
    AesSchedule schedule;
    EXPECT_TRUE(aes_setks_decrypt(image.data(), 256, schedule));
    EXPECT_TRUE(aes_cbc_decrypt(image.data() + 48, plain.data(), image.data() + 32, blocks, schedule));
    return plain;
}

// A file image as something other than the game might write it: these bytes, zero-filled to whole
// blocks (no terminating zero added), under a fixed key and IV.
std::vector<uint8_t> foreignImage(const std::string& plaintext) {
    std::vector<uint8_t> image(48, 0);
    // The cast keeps the low eight bits, so the head runs 3, 10, 17 and so on, reaches 255 at
    // index 36 and goes on with 6 at index 37. The first 32 of these bytes serve as the key and
    // the last 16 as the IV.
    for (int i = 0; i < 48; ++i) image[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> body(plaintext.begin(), plaintext.end());
    // Rounds up to whole blocks: 33 characters become 48 bytes, while 32 stay 32 and so end
    // without any zero byte.
    body.resize((body.size() + 15) / 16 * 16, 0);
    AesSchedule schedule;
    EXPECT_TRUE(aes_setks_encrypt(image.data(), 256, schedule));
    // Enciphers in place, with body as both source and destination, so the plain text is gone
    // afterwards.
    EXPECT_TRUE(aes_cbc_encrypt(body.data(), body.data(), image.data() + 32, body.size() / 16, schedule));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

}  // namespace

class DataEncryptTest : public StoreTest {
protected:
    // Stores are opened by directory and choose the file name themselves, so this name has to
    // match theirs for a case to plant or inspect the record.
    std::string path() const { return dataFile("UserData.zqd"); }
};

TEST_F(DataEncryptTest, ValuesSurviveARestartAndEachSaveDrawsANewKey) {
    {
        DataEncrypt store(dataDir());
        store.setIntegerForKey("normal-live", 42);
        store.setIntegerForKey("ACHIEVEMENT-3", -7);
        store.setBoolForKey("sound", true);
        // Holds the characters XML must escape as well as multi-byte ones, so both the printer's
        // escaping and the parser's unescaping have to be right for the value to come back equal.
        store.setStringForKey("name", "a<b & \"c\" 'd' > é 名");
        // Leading, doubled and trailing spaces would be lost if the parser trimmed or collapsed
        // white space in element text.
        store.setStringForKey("spaced", "  two  words ");
        ASSERT_TRUE(store.save());
    }
    std::vector<uint8_t> first = readFile(path());
    // Built after the first store has gone out of scope, so the values below can come only from
    // the file.
    DataEncrypt again(dataDir());
    EXPECT_EQ(again.getIntegerForKey("normal-live", 0), 42);
    EXPECT_EQ(again.getIntegerForKey("ACHIEVEMENT-3", 0), -7);
    EXPECT_TRUE(again.getBoolForKey("sound", false));
    EXPECT_STREQ(again.getCStringForKey("name"), "a<b & \"c\" 'd' > é 名");
    EXPECT_STREQ(again.getCStringForKey("spaced"), "  two  words ");

    engine::TimeSource::advance(1);  // key and IV come from the clock's second
    ASSERT_TRUE(again.save());
    std::vector<uint8_t> second = readFile(path());
    // The same keys and values print to a text of the same length and so to the same number of
    // blocks; the bytes differ because of the new key and IV.
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    // Compares the heads alone, to show that the difference begins with the key and IV and not
    // merely in the blocks.
    EXPECT_NE(std::vector<uint8_t>(first.begin(), first.begin() + 48),
              std::vector<uint8_t>(second.begin(), second.begin() + 48));
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
}

TEST_F(DataEncryptTest, FileIsHeadPlusZeroFilledBlocksWithNoExtraBlock) {
    DataEncrypt store(dataDir());
    // Grow one value until the printed text plus its zero byte fills whole blocks exactly.
    std::string value;
    while ((store.setStringForKey("pad", value), (store.printDocument().size() + 1) % 16 != 0)) value += 'x';
    // The loop above stopped with this text one byte short of a block boundary, for example at 143
    // characters, which with the zero byte make 144 bytes, or 9 blocks.
    std::string text = store.printDocument();
    ASSERT_TRUE(store.save());
    std::vector<uint8_t> image = readFile(path());
    EXPECT_EQ(image.size(), 48 + text.size() + 1);
    std::vector<uint8_t> plain = decipher(image);
    // Leaves out the last byte, which is the terminating zero checked on the next line.
    EXPECT_EQ(std::string(plain.begin(), plain.end() - 1), text);
    EXPECT_EQ(plain.back(), 0);

    // One byte more needs a whole new block, filled with zeros.
    store.setStringForKey("pad", value + "x");
    ASSERT_TRUE(store.save());
    image = readFile(path());
    // The text is one character longer, so text and zero byte spill into another block: 145 bytes
    // instead of 144 round up to 160.
    EXPECT_EQ(image.size(), 48 + text.size() + 1 + 16);
    plain = decipher(image);
    // Building the string from a bare pointer stops at the first zero byte, so this also relies on
    // the text being terminated inside the plain bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data())), store.printDocument());
    // The longer text puts its terminating zero at index text.size() + 1, so the fill starts one
    // past it and runs for 15 bytes.
    EXPECT_TRUE(std::all_of(plain.begin() + static_cast<long>(text.size() + 2), plain.end(),
                            [](uint8_t b) { return b == 0; }));
    // The printed document opens with the bare declaration and the root the game reads.
    EXPECT_EQ(text.rfind("<?1.0?>", 0), 0u) << text;
    EXPECT_NE(text.find("<UserData>"), std::string::npos);
}

TEST_F(DataEncryptTest, AStandardAesCbcToolDeciphersTheFile) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command";
    DataEncrypt store(dataDir());
    store.setIntegerForKey("normal-live", 10);
    store.setStringForKey("account", "player-1");
    ASSERT_TRUE(store.save());
    std::vector<uint8_t> image = readFile(path());
    std::string body = dataFile("body.bin");
    std::string out = dataFile("plain.bin");
    // The tool gets the blocks alone; the head is not enciphered and goes to it as hex arguments
    // instead.
    writeFile(body, std::vector<uint8_t>(image.begin() + 48, image.end()));
    // Needs -nopad because the last block ends in zero fill, not in the padding openssl would
    // otherwise look for, strip and reject when it is missing.
    std::string command = "openssl enc -d -aes-256-cbc -nopad -K " + toHex(image.data(), 32) + " -iv " +
                          toHex(image.data() + 32, 16) + " -in '" + body + "' -out '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::string text = store.printDocument();
    std::vector<uint8_t> expected(text.begin(), text.end());
    // Adds one for the terminating zero before rounding up: 20 characters need 21 bytes and give
    // 32, while 32 characters need 33 and give 48.
    expected.resize((text.size() + 1 + 15) / 16 * 16, 0);
    EXPECT_EQ(readFile(out), expected);
}

TEST_F(DataEncryptTest, GettersGiveDefaultsAndReadOneTextForm) {
    DataEncrypt store(dataDir());
    EXPECT_EQ(store.getIntegerForKey("missing", 5), 5);
    EXPECT_TRUE(store.getBoolForKey("missing", true));
    // The string getter takes no default, so a null pointer is how it reports a missing key.
    EXPECT_EQ(store.getCStringForKey("missing"), nullptr);

    store.setIntegerForKey("n", 120);
    EXPECT_STREQ(store.getCStringForKey("n"), "120");
    store.setBoolForKey("b", false);
    EXPECT_STREQ(store.getCStringForKey("b"), "false");
    EXPECT_FALSE(store.getBoolForKey("b", true));

    struct IntCase { const char* text; int value; };
    // Reading skips leading space, accepts a sign and stops at the first non-digit. Text without
    // digits gives 0, not the caller's default, and values beyond the range of int are held at its
    // limits. The lowest int is written as a subtraction because 2147483648 does not fit an int.
    for (IntCase c : {IntCase{"42", 42}, {"-12abc", -12}, {" +7", 7}, {"abc", 0}, {"", 0},
                      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}}) {
        store.setStringForKey("n", c.text);
        // The default 5 is none of the expected values, so falling back to it for a key that is
        // present would show.
        EXPECT_EQ(store.getIntegerForKey("n", 5), c.value) << c.text;
    }
    // Just the exact text "true" counts as true. Any of these reads as false even though the
    // default passed is true, because the key is present.
    for (const char* text : {"TRUE", "True", "1", "yes", "true "}) {
        store.setStringForKey("b", text);
        EXPECT_FALSE(store.getBoolForKey("b", true)) << text;
    }
    store.setStringForKey("b", "true");
    EXPECT_TRUE(store.getBoolForKey("b", false));

    // The empty text is a value until the next load; then the element has no text and reads as absent.
    store.setStringForKey("e", "");
    EXPECT_STREQ(store.getCStringForKey("e"), "");
    ASSERT_TRUE(store.save());
    DataEncrypt reloaded(dataDir());
    EXPECT_EQ(reloaded.getCStringForKey("e"), nullptr);
    EXPECT_EQ(reloaded.getIntegerForKey("e", 9), 9);
    EXPECT_TRUE(reloaded.getBoolForKey("e", true));
}

TEST_F(DataEncryptTest, NewKeysAppendInOrderAndABadKeyCannotSpoilTheFile) {
    DataEncrypt store(dataDir());
    store.setIntegerForKey("a", 1);
    store.setIntegerForKey("b", 2);
    // Setting a key that exists changes its element in place, so "a" stays ahead of "b" in the
    // printed text below.
    store.setIntegerForKey("a", 3);
    store.setIntegerForKey("c", 4);
    store.setStringForKey("not a name", "x");  // would print as markup the parser rejects
    EXPECT_TRUE(loggedContaining("not an XML name"));
    std::string text = store.printDocument();
    EXPECT_LT(text.find("<a>3</a>"), text.find("<b>2</b>"));
    EXPECT_LT(text.find("<b>2</b>"), text.find("<c>4</c>"));
    ASSERT_TRUE(store.save());
    // Loading again shows that the refused key left nothing in the file that would stop the
    // parser.
    DataEncrypt reloaded(dataDir());
    EXPECT_EQ(reloaded.getIntegerForKey("a", 0), 3);
    EXPECT_EQ(reloaded.getIntegerForKey("c", 0), 4);
}

TEST_F(DataEncryptTest, DamagedOrShortFilesStartEmptyAndAreReplacedAtTheNextSave) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(200);
    // With a fixed seed the noise is the same on each run. Its 200 bytes have the outer shape of a
    // record, a head and 9 whole blocks with 8 bytes over, so they get as far as being deciphered.
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    const std::vector<std::vector<uint8_t>> images = {
        {},                                          // empty file
        std::vector<uint8_t>(47, 0x41),              // shorter than the head
        std::vector<uint8_t>(48, 0x41),              // a head and no block
        std::vector<uint8_t>(63, 0x41),              // a head and a partial block only
        noise,                                       // not ours at all
        foreignImage("<UserData><k>1</k>"),          // truncated: no closing tag
        foreignImage("just text, no markup"),
    };
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        writeFile(path(), images[i]);
        DataEncrypt store(dataDir());
        // The passes share one directory, so this would also fail if an earlier pass had left a
        // loadable backup holding "k".
        EXPECT_EQ(store.getCStringForKey("k"), nullptr);
        store.setIntegerForKey("k", 5);  // the fresh root takes new keys
        EXPECT_EQ(store.getIntegerForKey("k", 0), 5);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("k", 0), 5);
    }
}

TEST_F(DataEncryptTest, AWholeUserDataDocumentWithoutADigestIsRead) {
    // As an earlier version wrote it (no digest key), with duplicate keys, a partial trailing block
    // and no terminating zero byte.
    std::string xml = "<?1.0?>\n<UserData><k>1</k><k>2</k><m>x</m></UserData>";
    while (xml.size() % 16 != 0) xml.insert(xml.size() - 11, " ");  // no zero byte anywhere
    // The spaces went in before the 11 characters of the closing root tag. They bring the text
    // from 53 to 64 characters, exactly 4 blocks, so foreignImage adds no zero fill.
    std::vector<uint8_t> image = foreignImage(xml);
    // The image is now 48 + 64 + 5 = 117 bytes. The 5 extra bytes make no whole block and must be
    // ignored, not taken as damage.
    image.insert(image.end(), {1, 2, 3, 4, 5});
    writeFile(path(), image);

    DataEncrypt store(dataDir());
    // An empty notice means the load found nothing to tell the player, so a missing digest alone
    // is not treated as damage.
    EXPECT_EQ(store.takeNotice(), "");
    EXPECT_EQ(store.getIntegerForKey("k", 0), 1);  // the first of two elements
    store.setIntegerForKey("k", 7);
    store.setIntegerForKey("n", 8);
    std::string text = store.printDocument();
    EXPECT_NE(text.find("<k>7</k>"), std::string::npos);
    EXPECT_NE(text.find("<k>2</k>"), std::string::npos);  // the duplicate is left alone
    EXPECT_LT(text.find("<m>"), text.find("<n>8</n>"));
    // The loaded text had no digest, yet the printed one carries it ahead of all keys, so the next
    // save turns an old record into a sealed one.
    EXPECT_LT(text.find(DataEncrypt::kDigestKey), text.find("<k>7</k>"));
    ASSERT_TRUE(store.save());
    EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("n", 0), 8);
}

TEST_F(DataEncryptTest, DocumentsThatAreNotAWholeRecordAreDamaged) {
    DataEncrypt good(dataDir());
    good.setIntegerForKey("k", 1);
    // Printing is enough to get a text with a valid digest; this store is not saved.
    const std::string sealed = good.printDocument();
    std::string edited = sealed;
    // Swaps one digit and keeps the length, so the text is still well-formed and just the digest
    // can give the change away.
    edited.replace(edited.find("<k>1</k>"), 8, "<k>9</k>");
    std::string moved = sealed;
    // Cuts out the whole digest element, from its opening tag to the end of its closing tag, whose
    // length is the 16 added here.
    const std::string digest = moved.substr(moved.find("<record-digest>"),
                                            moved.find("</record-digest>") + 16 - moved.find("<record-digest>"));
    moved.erase(moved.find(digest), digest.size());
    // The digest is still the right one for the keys but now comes last, so it is the position
    // that has to be refused.
    moved.insert(moved.find("</UserData>"), digest);
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"another root", "<Other><k>1</k></Other>"},
        {"text after the root", "<UserData><k>1</k></UserData>stray</x>"},
        {"text before the root", "stray<UserData><k>1</k></UserData>"},
        {"a second root", "<UserData><k>1</k></UserData><UserData/>"},
        {"cut short", "<UserData><k>1</k>"},
        {"an unclosed key", "<UserData><k>1</UserData>"},
        {"a key changed under its digest", edited},
        {"the digest not first", moved},
        {"a digest too short", "<UserData><record-digest>00</record-digest><k>1</k></UserData>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), foreignImage(c.xml));
        DataEncrypt store(dataDir());
        // Each case's text contains a "k" element, so a null here shows that no part of a rejected
        // document is kept.
        EXPECT_EQ(store.getCStringForKey("k"), nullptr);
        EXPECT_NE(store.takeNotice(), "") << "the player is told";
        EXPECT_TRUE(loggedContaining("UserData.zqd is damaged"));
        // Removes the file set aside for this case, so that the next one starts from its own image
        // alone.
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry);
        // Without this, the line logged for an earlier case would satisfy the check in a later
        // one.
        clearLog();
    }
    // The sealed text itself, and the same with a harmless change outside the keys, are whole.
    for (const std::string& xml : {sealed, std::string(sealed).insert(sealed.find("<UserData>") + 10, "\n\n")}) {
        // The second text has two newlines right after the 10 characters of the opening root tag.
        // It must still load, so the digest does not depend on white space between elements.
        writeFile(path(), foreignImage(xml));
        DataEncrypt store(dataDir());
        EXPECT_EQ(store.getIntegerForKey("k", 0), 1);
        EXPECT_EQ(store.getCStringForKey(DataEncrypt::kDigestKey), nullptr) << "never held in memory";
        EXPECT_EQ(store.takeNotice(), "");
    }
}

TEST_F(DataEncryptTest, AFailedSaveIsToldOnceWithItsReason) {
    DataEncrypt store(dataDir());
    std::vector<std::string> told;
    store.setSaveFailureHandler([&](const std::string& message) { told.push_back(message); });
    ASSERT_TRUE(store.save());
    {
        // The limit is smaller than the 48-byte head, so a write fails with the system's "File too
        // large" error. It ends with this scope, which lets the save further down succeed.
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(store.save());
        // A second failure in a row returns false again but adds no message, as the count below
        // shows.
        EXPECT_FALSE(store.save());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cannot be saved (File too large)"), std::string::npos) << told[0];
    EXPECT_TRUE(store.save());
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(DataEncryptTest, AFailedSaveSaysSoKeepsTheOldFileAndTheValues) {
    DataEncrypt store(dataDir());
    store.setIntegerForKey("k", 1);
    ASSERT_TRUE(store.save());
    std::vector<uint8_t> before = readFile(path());

    store.setIntegerForKey("k", 2);
    {
        testsupport::FileSizeLimit full(16);  // the new file cannot be written
        EXPECT_FALSE(store.save());
    }
    EXPECT_TRUE(loggedContaining("stays in memory"));
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(store.getIntegerForKey("k", 0), 2);
    // The one entry is the record itself. A failed save must leave neither its unfinished file nor
    // a backup behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir()), {}), 1) << "no temporary file is left";

    // The value set before the failure was not set again, so this save has to write what stayed in
    // memory.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("k", 0), 2);
}

TEST_F(DataEncryptTest, TheSharedStoreFollowsTheWritablePathAfterAReset) {
    DataEncrypt::share().setIntegerForKey("k", 3);
    ASSERT_TRUE(DataEncrypt::share().save());
    EXPECT_EQ(DataEncrypt::share().filePath(), path());

    testsupport::TempDir other;
    engine::FileUtils::getInstance().setWritablePath(other.path());
    // The path is changed first and the instance dropped afterwards, so that the next share()
    // builds a store on the new directory.
    DataEncrypt::resetInstance();
    EXPECT_EQ(DataEncrypt::share().getCStringForKey("k"), nullptr);
    engine::FileUtils::getInstance().setWritablePath(dataDir());
    DataEncrypt::resetInstance();
    // This instance is new as well, so the 3 comes from the file saved at the start and not from
    // memory.
    EXPECT_EQ(DataEncrypt::share().getIntegerForKey("k", 0), 3);
}

namespace {

constexpr int kKeys = 40;

// Generation g of the record: every key holds g, and one value's length changes with g, so that any
// mix of two generations or a cut-short file shows.
void fillGeneration(DataEncrypt& store, int g) {
    for (int i = 0; i < kKeys; ++i) store.setIntegerForKey("key-" + std::to_string(i), g);
    // The length runs from 0 to 36 and then starts over: generation 5 gives 5 characters, 37 gives
    // none.
    store.setStringForKey("tail", std::string(static_cast<size_t>(g % 37), 't'));
}

// The generation a loaded record holds, or -1 when it is not one whole generation.
int generationOf(const DataEncrypt& store) {
    const char* first = store.getCStringForKey("key-0");
    if (!first) return -1;
    int g = store.getIntegerForKey("key-0", -1);
    for (int i = 1; i < kKeys; ++i) {
        // A missing key reads as -1, which no generation uses, so it counts as a mismatch just
        // like a key from another generation.
        if (store.getIntegerForKey("key-" + std::to_string(i), -1) != g) return -1;
    }
    const char* tail = store.getCStringForKey("tail");
    // An empty text loads as absent, so a null tail counts as length 0. That is what generations
    // such as 0 and 37 are expected to show.
    size_t tailLength = tail ? std::string(tail).size() : 0;
    return tailLength == static_cast<size_t>(g % 37) ? g : -1;
}

}  // namespace

TEST_F(DataEncryptTest, AProcessKilledInsideSaveLeavesAWholeRecord) {
    {
        DataEncrypt store(dataDir());
        fillGeneration(store, 0);
        ASSERT_TRUE(store.save());
    }
    std::mt19937 random(20240611);
    int lastSeen = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        int go[2], done[2];  // parent -> child: start one more save; child -> parent: it finished
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(done), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loads the record by itself, so its first save is one generation above what
            // the previous kill left.
            DataEncrypt store(dataDir());
            char byte;
            // Waits for one byte per save, which lets the parent decide how many saves start.
            for (int g = generationOf(store) + 1; ::read(go[0], &byte, 1) == 1; ++g) {
                fillGeneration(store, g);
                // Uses _exit because the forked copy must not run the test program's exit
                // handlers. The codes tell a failed save from a failed pipe write.
                if (!store.save()) ::_exit(2);
                if (::write(done[1], &byte, 1) != 1) ::_exit(3);
            }
            ::_exit(4);
        }
        // Let a random number of saves finish, start one more and kill the child somewhere in it.
        int saves = static_cast<int>(random() % 4);
        char byte = 1;
        for (int i = 0; i < saves; ++i) {
            ASSERT_EQ(::write(go[1], &byte, 1), 1);
            // Waiting for the answer makes sure this save has returned before the next one is
            // asked for, so exactly this many are known to be finished.
            ASSERT_EQ(::read(done[0], &byte, 1), 1);
        }
        // Nobody waits for the answer to this one; it is the save the kill is meant to hit.
        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        // Makes up to 19999 calls as a short delay of varying length, so that the kills land at
        // different points of the save.
        for (unsigned n = random() % 20000; n > 0; --n) (void)::getppid();  // a few cheap syscalls
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Both ends of both pipes are closed on each run, as forty runs would otherwise leave 160
        // descriptors open.
        for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        ASSERT_TRUE(std::filesystem::exists(path()));
        DataEncrypt loaded(dataDir());
        int g = generationOf(loaded);
        // With 5 seen last and 2 finished saves, the record must be at 7, or at 8 when the
        // interrupted save had already taken effect. A record that is not whole gives -1 and fails
        // here too.
        ASSERT_GE(g, lastSeen + saves) << "a finished save was lost, or the record is not whole";
        ASSERT_LE(g, lastSeen + saves + 1);
        // The interrupted save may or may not count, so the next run builds on what was actually
        // found.
        lastSeen = g;
    }
}

namespace {

// What a damaged record can look like on disk; each case replaces the file at `path`.
struct Damage {
    const char* name;
    // The second argument is a file in another directory, which just the link case uses, as the
    // target that must stay unchanged.
    std::function<void(const std::string& path, const std::string& outside)> apply;
};

// Can lengthen a file as well as shorten it, which is how the 100 MB case is made.
void cutTo(const std::string& path, size_t size) { std::filesystem::resize_file(path, size); }

void flipBit(const std::string& path, long fromEnd) {
    // Opening for both reading and writing keeps the contents; opening for output alone would
    // empty the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(fromEnd, std::ios::end);
    char c = 0;
    file.get(c);
    // Reading moved the position past the byte, and a file stream needs a seek between reading and
    // writing anyway. The offset is negative, so -5 is the fifth byte from the end.
    file.seekp(fromEnd, std::ios::end);
    file.put(static_cast<char>(c ^ 0x10));
}

void replaceWith(const std::string& path, const std::function<void()>& make) {
    // The name has to be free first, since making a link, a directory or a FIFO does not replace
    // an existing file.
    std::filesystem::remove(path);
    make();
}

const std::vector<Damage>& damages() {
    static const std::vector<Damage> all = {
        {"cut to 0 bytes", [](auto& p, auto&) { cutTo(p, 0); }},
        {"cut to 1 byte", [](auto& p, auto&) { cutTo(p, 1); }},
        {"cut to 47 bytes", [](auto& p, auto&) { cutTo(p, 47); }},
        {"cut to 48 bytes", [](auto& p, auto&) { cutTo(p, 48); }},
        {"cut to 100 bytes", [](auto& p, auto&) { cutTo(p, 100); }},
        {"one bit flipped in the last block", [](auto& p, auto&) { flipBit(p, -5); }},
        {"random bytes",
         [](auto& p, auto&) {
             // The 400 bytes are a head and 22 whole blocks, so the size gives no reason to reject
             // them and the contents have to.
             std::mt19937 random(11);
             std::ofstream out(p, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 400; ++i) out.put(static_cast<char>(random()));
         }},
        {"100 MB", [](auto& p, auto&) { cutTo(p, size_t{100} << 20); }},  // sparse: nothing is written
        {"a link to a file outside",
         [](auto& p, auto& outside) { replaceWith(p, [&] { std::filesystem::create_symlink(outside, p); }); }},
        {"a directory", [](auto& p, auto&) { replaceWith(p, [&] { std::filesystem::create_directory(p); }); }},
        {"a FIFO", [](auto& p, auto&) { replaceWith(p, [&] { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }); }},
    };
    return all;
}

}  // namespace

// The player's record: level 4, 4740 points, 12 gems; the save before it had level 3.
class DamagedRecordTest : public DataEncryptTest {
protected:
    void saveTwoRecords() {
        DataEncrypt store(dataDir());
        store.setIntegerForKey("normal-level", 3);
        ASSERT_TRUE(store.save());
        store.setIntegerForKey("normal-level", 4);
        store.setIntegerForKey("normal-score", 4740);
        store.setIntegerForKey("normal-live", 12);
        // The second save moves the level 3 record to the backup. The cases rely on this: level 4
        // means the record was read, level 3 the backup.
        ASSERT_TRUE(store.save());
    }
    std::vector<std::string> damagedCopies() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
            std::string name = entry.path().filename().string();
            // Matches the marker anywhere in the name, so set-aside copies of the record and of
            // its backup are both counted.
            if (name.find(".damaged-") != std::string::npos) names.push_back(name);
        }
        return names;
    }
    std::string outsideFile() {
        std::string path = outside_.file("system-file");
        // Opening for output empties the file first, so each call starts from the same contents.
        std::ofstream(path) << "not the game's";
        return path;
    }
    testsupport::TempDir outside_;
};

TEST_F(DamagedRecordTest, EachSaveKeepsThePreviousOneAsTheBackup) {
    saveTwoRecords();
    EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("normal-level", 0), 4);
    // Puts the backup in the record's place, to show that it is a complete record that loads by
    // itself.
    std::filesystem::copy_file(path() + ".bak", path(), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("normal-level", 0), 3);
}

TEST_F(DamagedRecordTest, ADamagedRecordIsKeptAsideAndThePreviousSaveIsLoaded) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry);
        saveTwoRecords();
        const std::string outside = outsideFile();
        // Damages the record and leaves the backup alone, so there is always a good save to fall
        // back on.
        damage.apply(path(), outside);
        clearLog();

        DataEncrypt store(dataDir());
        EXPECT_EQ(store.getIntegerForKey("normal-level", 0), 3) << "the previous save is loaded";
        EXPECT_TRUE(loggedContaining("UserData.zqd is damaged")) << "one line names the file";
        EXPECT_NE(store.takeNotice().find("the save before it was loaded"), std::string::npos)
            << "the player hears that the last save is gone";
        ASSERT_EQ(damagedCopies().size(), 1u) << "the damaged file is kept";
        ASSERT_TRUE(store.save());

        // A fresh load shows that the save made after the recovery wrote a whole record again.
        EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("normal-level", 0), 3);
        std::ifstream kept(outside);
        // Matters most for the link case: neither setting the record aside nor saving over it may
        // write through the link to its target.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not the game's") << "nothing outside is written";
        std::filesystem::remove_all(path() + ".bak");
    }
}

TEST_F(DamagedRecordTest, WithNoGoodSaveLeftThePlayerIsToldOnceAndPlayStartsFresh) {
    saveTwoRecords();
    flipBit(path(), -5);
    flipBit(path() + ".bak", -5);
    DataEncrypt store(dataDir());
    EXPECT_EQ(store.getCStringForKey("normal-level"), nullptr);
    // The backup is tried after the record and is set aside in the same way when it turns out to
    // be damaged too.
    EXPECT_EQ(damagedCopies().size(), 2u) << "the record and its backup are both kept";
    std::string notice = store.takeNotice();
    EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
    // Taking the notice also clears it, so the player is not told twice.
    EXPECT_EQ(store.takeNotice(), "");
    EXPECT_TRUE(loggedContaining("no good save is left"));
    EXPECT_TRUE(store.save());
}

// File modes do not bind root, so the unreadable record is tried as an ordinary user.
TEST_F(DamagedRecordTest, ARecordThisUserMayNotReadIsNeverReplaced) {
    saveTwoRecords();
    const passwd* user = ::getpwnam("nobody");
    if (::geteuid() == 0 && !user) GTEST_SKIP() << "running as root and no user \"nobody\" to run the case as";
    std::vector<uint8_t> before = readFile(path());
    ASSERT_EQ(::chmod(path().c_str(), 0), 0);
    if (::geteuid() == 0) {
        // As root, the directory and the backup are handed to the other user while the record
        // stays root's. Owning the directory, that user could replace the record by a rename, so
        // it is the store's own refusal that keeps it.
        ASSERT_EQ(::chown(dataDir().c_str(), user->pw_uid, user->pw_gid), 0);
        ASSERT_EQ(::chown(path().c_str(), 0, 0), 0);
        ASSERT_EQ(::chown((path() + ".bak").c_str(), user->pw_uid, user->pw_gid), 0);
    }
    ::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, because after giving up root the process may no longer
        // change it.
        if (::geteuid() == 0 && (::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0)) ::_exit(10);
        DataEncrypt store(dataDir());
        if (!store.isSavingBlocked()) ::_exit(11);
        if (store.takeNotice().find("cannot be read") == std::string::npos) ::_exit(12);
        if (store.getIntegerForKey("normal-level", 0) != 3) ::_exit(13);  // played from the backup
        // Gives the store something new to write, so the save on the next line has a reason to go
        // ahead and must still refuse.
        store.setIntegerForKey("normal-level", 9);
        ::_exit(store.save() ? 14 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 switch user, 11 not blocked, 12 no notice, 13 backup, 14 saved";
    ::chmod(path().c_str(), 0600);
    EXPECT_EQ(readFile(path()), before) << "the unreadable record is untouched";
    // With its permissions back the record loads at level 4, so the session played from the backup
    // cost no progress.
    EXPECT_EQ(DataEncrypt(dataDir()).getIntegerForKey("normal-level", 0), 4);
}

// Every single-bit flip of a real record either leaves every key as saved or is found damaged (the
// player told, the previous save loaded): never a silent record with less progress.
TEST_F(DamagedRecordTest, NoSingleBitFlipLoadsSilentlyWithLessProgress) {
    const std::vector<std::pair<std::string, int>> keys = {
        {"normal-live", 12},         {"normal-level", 4},   {"normal-playtype", 4}, {"normal-score", 4740},
        {"normal-highscore", 5200},  {"endless-level", 1},  {"endless-playtype", 1}, {"endless-score", 0},
        {"endless-highscore", 830},  {"daily-gift-time", 1700000000},
    };
    {
        DataEncrypt store(dataDir());
        store.setIntegerForKey("normal-level", 3);
        ASSERT_TRUE(store.save());
        for (const auto& [key, value] : keys) store.setIntegerForKey(key, value);
        ASSERT_TRUE(store.save());
    }
    const std::vector<uint8_t> record = readFile(path());
    const std::vector<uint8_t> backup = readFile(path() + ".bak");
    // Makes sure the loop below covers more than a token record: 300 bytes are a head and at least
    // 15 blocks.
    ASSERT_GE(record.size(), 300u);
    auto allThere = [&](const DataEncrypt& store) {
        // The fallback -1 is none of the saved values, so a lost key is told apart even from
        // "endless-score", which is really 0.
        return std::all_of(keys.begin(), keys.end(),
                           [&](const auto& kv) { return store.getIntegerForKey(kv.first, -1) == kv.second; });
    };
    auto flipped = [&](size_t bit) {
        std::vector<uint8_t> image = record;
        // Bit 13, for instance, is in byte 1 with mask 1 << 5. Each call works on its own copy, so
        // flips do not add up.
        image[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        return image;
    };
    // Every bit, in memory: the image is a whole record with every key as saved, or not a record.
    DataEncrypt parser(dataDir());
    int whole = 0, damaged = 0;
    for (size_t bit = 0; bit < record.size() * 8; ++bit) {
        std::vector<uint8_t> image = flipped(bit);
        if (!parser.parseXMLData(image.size(), image.data())) {
            ++damaged;
            // The same parser is used for every bit, so a rejected image must also clear the keys
            // left by an earlier accepted one.
            EXPECT_EQ(parser.getCStringForKey("normal-level"), nullptr);
        } else if (allThere(parser)) {
            ++whole;
        } else {
            ADD_FAILURE() << "bit " << bit << " (byte " << bit / 8 << ") reads as a record with other values";
        }
    }
    // Guards against a parser that accepts whatever it is given, which would make the loop above
    // pass without showing anything.
    EXPECT_GT(damaged, 0);
    std::printf("%zu single-bit flips: %d whole, %d damaged\n", record.size() * 8, whole, damaged);

    // The IV and the first cipher block, through the files: damage moves the record aside, loads the
    // previous save and tells the player.
    for (size_t bit = 32 * 8; bit < 64 * 8; ++bit) {
        // In CBC a flip in the IV changes just the same bit of the first plain block. A flip in
        // the first cipher block garbles that plain block and changes one bit of the second.
        SCOPED_TRACE(bit);
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry);
        writeFile(path(), flipped(bit));
        // Written again on each pass, because the directory was just emptied and a damaged record
        // needs its previous save to fall back on.
        writeFile(path() + ".bak", backup);
        DataEncrypt store(dataDir());
        std::string notice = store.takeNotice();
        // The notice decides which outcome to expect: with one, the backup's level 3 and one file
        // set aside; without one, all ten keys as saved.
        if (!notice.empty()) {
            EXPECT_EQ(store.getIntegerForKey("normal-level", 0), 3);
            EXPECT_EQ(damagedCopies().size(), 1u);
        } else {
            EXPECT_TRUE(allThere(store));
        }
    }
}
