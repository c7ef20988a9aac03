// The enciphered key-value store behind the player record and the account.
#include "store/DataEncrypt.h"

#include <openssl/evp.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "store/AesCipher.h"
#include "store/NumberText.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

// A saved record is the key, then the IV, then the enciphered text in whole blocks. With a 32-byte
// key and a 16-byte block the head takes 48 bytes. buildFileImage and readImage both work from
// these constants, so changing one makes records already on disk unreadable.
constexpr size_t kKeyBytes = AesSchedule::kKeyBytes;
constexpr size_t kIvBytes = AesSchedule::kBlockBytes;
constexpr size_t kHeadBytes = kKeyBytes + kIvBytes;
constexpr size_t kBlock = AesSchedule::kBlockBytes;

// A function-local static is built at the first call, so share() does not depend on the order in
// which global objects are constructed.
std::unique_ptr<DataEncrypt>& sharedSlot() {
    static std::unique_ptr<DataEncrypt> store;
    return store;
}

// Entity processing is on, so a value such as "a&b" is printed as "a&amp;b" and reads back
// unchanged.
std::unique_ptr<XMLDocument> newDocument() {
    return std::make_unique<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
}

// An empty directory stays empty, which makes the path relative to the current directory; adding a
// slash would point it at the file system root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Only the root holds keys: keep it, under the game's own declaration.
std::unique_ptr<XMLDocument> keepRootOnly(const XMLDocument& parsed) {
    auto document = newDocument();
    if (const XMLElement* root = parsed.RootElement()) {
        document->InsertEndChild(document->NewDeclaration("1.0"));
        // A tinyxml2 node belongs to the document that allocated it, so the root is cloned into
        // the new document; the parsed one can then be destroyed.
        document->InsertEndChild(root->DeepClone(document.get()));
    }
    return document;
}

constexpr const char* kRootName = "UserData";
// SHA-256 gives 32 bytes, two hex digits each. printDocument reserves exactly this many characters
// and digestProblem refuses a digest of another length.
constexpr size_t kDigestChars = 64;  // SHA-256 in hex

std::string digestEndTag() { return std::string("</") + DataEncrypt::kDigestKey + ">"; }

// SHA-256 of the bytes, in lower-case hex; empty when libcrypto fails.
std::string sha256Hex(const char* bytes, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(bytes, size, digest, &digestSize, EVP_sha256(), nullptr) != 1) return {};
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < digestSize; ++i) {
        // High half first: the byte 0xa7 becomes "a7".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out;
}

// The printed text after the digest's end tag, which the digest covers: every other key.
std::string digestOfTextAfter(const std::string& text) {
    // The first match is the digest's own end tag, because the digest is the root's first key.
    // Whatever precedes it, the declaration and the root's start tag included, stays outside the
    // hash; the digest could not cover itself.
    size_t end = text.find(digestEndTag());
    if (end == std::string::npos) return {};
    end += digestEndTag().size();
    return sha256Hex(text.data() + end, text.size() - end);
}

// A null pointer counts as blank.
bool isBlank(const char* text) {
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// Why a parsed document is not a whole record, or empty: one "UserData" root, before it at most
// declarations, and beside it nothing but comments and blanks.
std::string shapeProblem(const XMLDocument& parsed) {
    // Walks the top-level nodes only; what lies inside the root is left to digestProblem. A
    // DOCTYPE, which tinyxml2 keeps as an unknown node, is refused by the last branch.
    int roots = 0;
    for (const XMLNode* node = parsed.FirstChild(); node; node = node->NextSibling()) {
        if (const XMLElement* element = node->ToElement()) {
            if (++roots > 1) return "more than one root element";
            if (std::strcmp(element->Name(), kRootName) != 0) return "its root is not UserData";
        } else if (node->ToDeclaration()) {
            if (roots > 0) return "a declaration after the root";
        } else if (const tinyxml2::XMLText* text = node->ToText()) {
            if (!isBlank(text->Value())) return "text outside the root";
        } else if (!node->ToComment()) {
            return "markup outside the root";
        }
    }
    return roots == 1 ? std::string() : "no root element";
}

// Why the digest key does not vouch for the text, or empty (also for a record saved before the key
// was written: it has none). The key is written first, so no flip can lose it and keep the root.
std::string digestProblem(const XMLDocument& parsed, const std::string& text) {
    // The root is used without a null test, so shapeProblem must have accepted the document first.
    const XMLElement* root = parsed.RootElement();
    const XMLElement* first = root->FirstChildElement();
    const XMLElement* digest = root->FirstChildElement(DataEncrypt::kDigestKey);
    if (!digest) return {};
    if (digest != first) return "its digest is not the first key";
    const char* held = digest->GetText();
    if (!held || std::strlen(held) != kDigestChars) return "its digest is not one";
    // Hashes the text as it was deciphered, not a fresh print of the parsed document, so
    // differences in how a document is printed cannot cause a false mismatch.
    std::string computed = digestOfTextAfter(text);
    if (computed.empty()) return "its digest cannot be computed";
    return computed == held ? std::string() : "its keys do not match their digest";
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// An element name the parser will read back. A key that is not one would make the printed file
// unreadable and lose every other key with it.
bool isXmlName(const std::string& key) {
    // Bytes from 0x80 up are accepted, which lets UTF-8 names through. The parameter is unsigned
    // because a plain char may be negative there and would fail the comparison.
    auto nameStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    auto nameChar = [&](unsigned char c) {
        return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    // "level-2" passes, while "2nd" is refused for its leading digit and "my key" for its space.
    // Refusing the empty key here also keeps begin() + 1 below within the string.
    if (key.empty() || !nameStart(static_cast<unsigned char>(key[0]))) return false;
    return std::all_of(key.begin() + 1, key.end(),
                       [&](char c) { return nameChar(static_cast<unsigned char>(c)); });
}

// The first child element of root named exactly `key`; a later duplicate is never seen.
const XMLElement* findKey(const std::string& key, const XMLElement* root) {
    if (!root) return nullptr;
    for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (key == e->Name()) return e;
    }
    return nullptr;
}

XMLElement* getNodeForKey(const std::string& key, XMLElement* root) {
    // Dropping const is allowed because the caller handed in a root it may modify; the search
    // itself is shared with the read-only getters.
    return const_cast<XMLElement*>(findKey(key, root));
}

// The text the getters read: the key element's first child, when that is text.
const char* textOf(const XMLDocument& document, const std::string& key) {
    // Gives null for a missing key, an empty element, or one that starts with markup, and the
    // integer and bool getters then fall back to their default. The pointer refers to memory owned
    // by the document.
    const XMLElement* element = findKey(key, document.RootElement());
    if (!element) return nullptr;
    const XMLNode* first = element->FirstChild();
    if (!first || !first->ToText()) return nullptr;
    return first->Value();
}

void setValueForKey(const std::string& key, XMLDocument& document, const char* text) {
    XMLElement* root = document.RootElement();
    // A document without a root takes no values: the call returns with nothing stored.
    if (!root) return;
    if (!isXmlName(key)) {
        engine::log("DataEncrypt: key \"%s\" is not an XML name; not stored", key.c_str());
        return;
    }
    XMLElement* element = getNodeForKey(key, root);
    if (!element) {
        element = document.NewElement(key.c_str());
        root->InsertEndChild(element);
    }
    XMLNode* first = element->FirstChild();
    if (first && first->ToText()) {
        // tinyxml2 copies the text, which the callers rely on: setIntegerForKey passes the buffer
        // of a temporary string.
        first->SetValue(text);
    } else if (first) {
        // A foreign file may put markup first; the value goes in front, where the getters read it.
        element->InsertFirstChild(document.NewText(text));
    } else {
        element->InsertEndChild(document.NewText(text));
    }
}

}  // namespace

DataEncrypt& DataEncrypt::share() {
    auto& store = sharedSlot();
    // The writable path is read only when the slot is empty, so a later change of path takes
    // effect after resetInstance().
    if (!store) store = std::make_unique<DataEncrypt>(engine::FileUtils::getInstance().getWritablePath());
    return *store;
}

// Destroys the store, so references obtained from share() earlier must not be used afterwards.
void DataEncrypt::resetInstance() { sharedSlot().reset(); }

DataEncrypt::DataEncrypt(std::string directory)
    : path_(withSlash(std::move(directory)) + kFileName), document_(newDocument()) {
    initData();
}

DataEncrypt::~DataEncrypt() = default;

// Tries the record, then its backup, then an empty record. Whichever way it goes, the document
// ends up with a root, which the setters need.
void DataEncrypt::initData() {
    std::string reason;
    switch (loadFile(path_, reason)) {
        case Loaded::Ok: return;
        case Loaded::Missing:
            // A save killed between its two renames leaves only the backup.
            if (loadBackup()) engine::log("%s is missing; its backup was loaded", path_.c_str());
            break;
        case Loaded::NoPermission:
            // Set before any play starts, because a later save would otherwise replace a record
            // that may be whole and merely unreadable for this user.
            savingBlocked_ = true;
            engine::log("%s cannot be read (%s): it is left as it is and nothing is saved this session",
                        path_.c_str(), reason.c_str());
            notice_ = "Your saved progress cannot be read (" + reason + "), so the game plays without saving. "
                      "Give the game's user access to " + path_ + " and start again to keep playing it.";
            if (loadBackup()) engine::log("playing from %s%s meanwhile", path_.c_str(), kBackupSuffix);
            break;
        case Loaded::Damaged: recoverFromDamage(reason); break;
    }
    // A failed load leaves the document without a root, so this test is true exactly when neither
    // the record nor the backup could be used.
    if (!document_->RootElement()) createNewData();
}

void DataEncrypt::recoverFromDamage(const std::string& reason) {
    // The damaged file is moved before the backup is loaded, so that its path is free for the next
    // save. An empty result means that the move failed.
    std::string kept = engine::FileUtils::moveAside(path_, engine::TimeSource::now());
    if (kept.empty()) {
        // It cannot be moved, so a save would destroy it: play without saving.
        savingBlocked_ = true;
        engine::log("%s is damaged (%s) and cannot be moved aside: nothing is saved this session", path_.c_str(),
                    reason.c_str());
    } else {
        engine::log("%s is damaged (%s): kept as %s", path_.c_str(), reason.c_str(), fileName(kept).c_str());
    }
    // The notice depends on this result: with a backup the player loses only recent play, without
    // one initData goes on to create a new record.
    if (loadBackup()) {
        engine::log("%s: the previous save %s%s was loaded", path_.c_str(), kFileName, kBackupSuffix);
        notice_ = "Your saved progress was damaged, so the save before it was loaded: the last few moments of "
                  "play may be missing. The damaged file was kept as " + (kept.empty() ? path_ : kept) + ".";
        return;
    }
    engine::log("%s: no good save is left; a new record starts", path_.c_str());
    notice_ = "Your saved progress was damaged and could not be read, so a new game starts. The damaged file "
              "was kept as " + (kept.empty() ? path_ : kept) + ".";
}

// Only a damaged backup is moved aside; one that lacks read permission may be whole and stays
// where it is.
bool DataEncrypt::loadBackup() {
    std::string reason;
    std::string backup = backupPath();
    switch (loadFile(backup, reason)) {
        case Loaded::Ok: return true;
        case Loaded::Missing: return false;
        case Loaded::NoPermission:
            engine::log("%s cannot be read (%s)", backup.c_str(), reason.c_str());
            return false;
        case Loaded::Damaged: break;
    }
    std::string kept = engine::FileUtils::moveAside(backup, engine::TimeSource::now());
    engine::log("%s is damaged (%s)%s%s", backup.c_str(), reason.c_str(), kept.empty() ? "" : ": kept as ",
                kept.empty() ? "" : fileName(kept).c_str());
    return false;
}

// Turns the read status and the content check into one outcome, with the cause in `reason`.
// Failing before readImage leaves the document in memory as it was; failing inside it leaves an
// empty one.
DataEncrypt::Loaded DataEncrypt::loadFile(const std::string& path, std::string& reason) {
    using Status = engine::FileUtils::ReadStatus;
    engine::FileUtils::SavedFile file = engine::FileUtils::readSavedFile(path, kMaxFileBytes);
    reason = file.reason;
    switch (file.status) {
        case Status::Ok: break;
        case Status::Missing: return Loaded::Missing;
        case Status::NoPermission: return Loaded::NoPermission;
        // Something other than a plain file, or one over the size limit, is treated like broken
        // content, so the callers at start-up move it aside.
        case Status::NotAFile:
        case Status::TooLarge:
        case Status::Failed: return Loaded::Damaged;
    }
    // Even an empty text needs one block for its zero byte, so the least size is 48 + 16 = 64
    // bytes; 63 are refused.
    if (file.bytes.size() < kHeadBytes + kBlock) {
        reason = std::to_string(file.bytes.size()) + " bytes, too short for a record";
        return Loaded::Damaged;
    }
    if (std::string problem = readImage(file.bytes.size(), file.bytes.data()); !problem.empty()) {
        reason = problem;
        return Loaded::Damaged;
    }
    return Loaded::Ok;
}

// Reads the main file alone: no backup is tried, nothing is moved aside and no notice is set.
bool DataEncrypt::readFromDataFile() {
    std::string reason;
    return loadFile(path_, reason) == Loaded::Ok;
}

// Hands the text over and leaves notice_ empty, so the same message is not shown twice.
std::string DataEncrypt::takeNotice() { return std::exchange(notice_, std::string()); }

bool DataEncrypt::parseXMLData(size_t size, const uint8_t* bytes) { return readImage(size, bytes).empty(); }

std::string DataEncrypt::readImage(size_t size, const uint8_t* bytes) {
    // The old document goes first, so a failed read cannot leave keys of an earlier record behind.
    document_ = newDocument();
    if (!bytes || size < kHeadBytes) return "too short for a record";
    const uint8_t* key = bytes;
    const uint8_t* iv = bytes + kKeyBytes;
    // For 150 bytes, 102 follow the head, which makes 6 blocks; the last 6 bytes are not read.
    size_t blocks = (size - kHeadBytes) / kBlock;  // a trailing partial block is ignored
    std::vector<uint8_t> plain(blocks * kBlock);
    AesSchedule schedule;
    if (!aes_setks_decrypt(key, 256, schedule) ||
        !aes_cbc_decrypt(bytes + kHeadBytes, plain.data(), iv, blocks, schedule)) {
        return "it does not decipher";
    }
    // The text ends at its zero byte, or with the last block when a foreign file has none.
    size_t length = std::find(plain.begin(), plain.end(), uint8_t{0}) - plain.begin();
    if (length == 0) return "it deciphers to no text";
    const std::string text(reinterpret_cast<const char*>(plain.data()), length);
    auto parsed = newDocument();
    // Every byte must parse: a flipped bit that cuts the document short is damage, not an empty record.
    if (parsed->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return std::string("it does not parse (") + parsed->ErrorName() + ")";
    }
    // The shape is checked first because digestProblem needs a root to look into.
    std::string problem = shapeProblem(*parsed);
    if (problem.empty()) problem = digestProblem(*parsed, text);
    if (!problem.empty()) return problem;
    document_ = keepRootOnly(*parsed);
    // Checked: memory holds the keys alone, and every save writes a digest of its own.
    XMLElement* root = document_->RootElement();
    while (XMLElement* digest = root->FirstChildElement(kDigestKey)) root->DeleteChild(digest);
    return {};
}

void DataEncrypt::createNewData() {
    document_ = newDocument();
    document_->InsertEndChild(document_->NewDeclaration("1.0"));
    // This name has to equal kRootName, or shapeProblem would refuse the record at the next start.
    document_->InsertEndChild(document_->NewElement("UserData"));
}

void DataEncrypt::createKey(uint8_t* key) {
    for (size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<uint8_t>(lrand48() & 0xff);
}

void DataEncrypt::createIV(uint8_t* iv) {
    for (size_t i = 0; i < kIvBytes; ++i) iv[i] = static_cast<uint8_t>(lrand48() & 0xff);
}

std::string DataEncrypt::printDocument() const {
    // A copy with the digest key first, holding a placeholder of its final length; the digest of
    // the text after it then goes in its place.
    XMLDocument sealed(true, tinyxml2::PRESERVE_WHITESPACE);
    // Working on a copy keeps the digest out of the document in memory and lets this method stay
    // const.
    document_->DeepCopy(&sealed);
    XMLElement* root = sealed.RootElement();
    if (root) {
        while (XMLElement* old = root->FirstChildElement(kDigestKey)) root->DeleteChild(old);
        XMLElement* digest = sealed.NewElement(kDigestKey);
        // The placeholder has the digest's final length, so putting the real one in shifts no
        // other character.
        digest->InsertEndChild(sealed.NewText(std::string(kDigestChars, '0').c_str()));
        root->InsertFirstChild(digest);
    }
    tinyxml2::XMLPrinter printer(nullptr, false);
    sealed.Print(&printer);
    // CStrSize() counts the terminating zero, which is not part of the text.
    std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    if (!root) return text;
    size_t end = text.find(digestEndTag());
    std::string digest = digestOfTextAfter(text);
    if (end == std::string::npos || end < kDigestChars || digest.empty()) return text;
    // `end` is where the end tag starts, so the placeholder fills the 64 characters before it:
    // with end at 120, positions 56 to 119. The hashed text lies after the tag and is not touched.
    text.replace(end - kDigestChars, kDigestChars, digest);
    return text;
}

std::vector<uint8_t> DataEncrypt::buildFileImage() const {
    std::string text = printDocument();
    // Rounds up with the zero byte included: 31 characters fit in 2 blocks, while 32 need a third
    // just for the zero.
    size_t blocks = (text.size() + 1 + kBlock - 1) / kBlock;  // room for the text's zero byte
    // Zero filling pads the last block; readImage stops at the first zero byte, so the padding
    // never reaches the parser.
    std::vector<uint8_t> image(kHeadBytes + blocks * kBlock, 0);
    std::memcpy(image.data() + kHeadBytes, text.c_str(), text.size() + 1);

    srand48(static_cast<long>(engine::TimeSource::now()));
    uint8_t* key = image.data();
    uint8_t* iv = image.data() + kKeyBytes;
    createIV(iv);
    createKey(key);

    AesSchedule schedule;
    uint8_t* body = image.data() + kHeadBytes;
    // Enciphers in place, with `body` as both source and target. An empty image tells save() that
    // this failed.
    if (!aes_setks_encrypt(key, 256, schedule) || !aes_cbc_encrypt(body, body, iv, blocks, schedule)) {
        engine::log("DataEncrypt: cipher failed");
        return {};
    }
    return image;
}

bool DataEncrypt::save() {
    if (savingBlocked_) {
        if (!blockedLogged_) engine::log("%s is not replaced: it could not be read at start", path_.c_str());
        blockedLogged_ = true;
        return false;
    }
    std::vector<uint8_t> image = buildFileImage();
    // This reason stands when the image is empty, since the write is then skipped and cannot
    // supply one.
    std::string why = "the record could not be enciphered";
    if (image.empty() || !engine::FileUtils::writeFileKeepingBackup(path_, backupPath(), image.data(), image.size(), &why)) {
        engine::log("DataEncrypt: save to %s failed; the record stays in memory", path_.c_str());
        if (onSaveFailure_ && !saveFailureTold_) {
            // Set before the callback runs, so a save made from inside it cannot call it again;
            // later failures are only logged.
            saveFailureTold_ = true;
            onSaveFailure_("Your progress cannot be saved (" + why + "). Play goes on, and the game tries again at "
                           "every save; free some room or fix access to " + path_ + " to keep it.");
        }
        return false;
    }
    return true;
}

int DataEncrypt::getIntegerForKey(const std::string& key, int defaultValue) const {
    const char* text = textOf(*document_, key);
    // The default applies only when the key has no text; text that is present goes to
    // NumberText::toInt whatever it holds.
    return text ? NumberText::toInt(text) : defaultValue;
}

bool DataEncrypt::getBoolForKey(const std::string& key, bool defaultValue) const {
    const char* text = textOf(*document_, key);
    // Only the exact text "true" counts, so "True" or "1" reads as false rather than as the
    // default.
    return text ? std::strcmp(text, "true") == 0 : defaultValue;
}

// The pointer goes stale once the key is set again or another record is loaded; copy the text to
// keep it longer.
const char* DataEncrypt::getCStringForKey(const std::string& key) const { return textOf(*document_, key); }

// Like the other setters, this changes the document in memory only; save() puts it on disk.
void DataEncrypt::setIntegerForKey(const std::string& key, int value) {
    setValueForKey(key, *document_, NumberText::fromInt(value).c_str());
}

void DataEncrypt::setBoolForKey(const std::string& key, bool value) {
    setValueForKey(key, *document_, value ? "true" : "false");
}

void DataEncrypt::setStringForKey(const std::string& key, const std::string& value) {
    // The value is passed as a C string, so it ends at its first zero byte.
    setValueForKey(key, *document_, value.c_str());
}
