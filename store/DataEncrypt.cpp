// The enciphered key-value store behind the player record and the account.
#include "store/DataEncrypt.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "store/AesCipher.h"
#include "store/NumberText.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

constexpr size_t kKeyBytes = AesSchedule::kKeyBytes;
constexpr size_t kIvBytes = AesSchedule::kBlockBytes;
constexpr size_t kHeadBytes = kKeyBytes + kIvBytes;
constexpr size_t kBlock = AesSchedule::kBlockBytes;

std::unique_ptr<DataEncrypt>& sharedSlot() {
    static std::unique_ptr<DataEncrypt> store;
    return store;
}

std::unique_ptr<XMLDocument> newDocument() {
    return std::make_unique<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The parser lets a foreign file carry text and other nodes beside the root, which the printer
// would write back in a form the parser then refuses, losing every key at the next load. Only the
// root holds keys: keep it, under the game's own declaration.
std::unique_ptr<XMLDocument> keepRootOnly(const XMLDocument& parsed) {
    auto document = newDocument();
    if (const XMLElement* root = parsed.RootElement()) {
        document->InsertEndChild(document->NewDeclaration("1.0"));
        document->InsertEndChild(root->DeepClone(document.get()));
    }
    return document;
}

// Read straight from the path: a relative writable directory must not be looked up among resources.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// An element name the parser will read back. A key that is not one would make the printed file
// unreadable and lose every other key with it.
bool isXmlName(const std::string& key) {
    auto nameStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    auto nameChar = [&](unsigned char c) {
        return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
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
    return const_cast<XMLElement*>(findKey(key, root));
}

// The text the getters read: the key element's first child, when that is text.
const char* textOf(const XMLDocument& document, const std::string& key) {
    const XMLElement* element = findKey(key, document.RootElement());
    if (!element) return nullptr;
    const XMLNode* first = element->FirstChild();
    if (!first || !first->ToText()) return nullptr;
    return first->Value();
}

void setValueForKey(const std::string& key, XMLDocument& document, const char* text) {
    XMLElement* root = document.RootElement();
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
    if (!store) store = std::make_unique<DataEncrypt>(engine::FileUtils::getInstance().getWritablePath());
    return *store;
}

void DataEncrypt::resetInstance() { sharedSlot().reset(); }

DataEncrypt::DataEncrypt(std::string directory)
    : path_(withSlash(std::move(directory)) + kFileName), document_(newDocument()) {
    initData();
}

DataEncrypt::~DataEncrypt() = default;

void DataEncrypt::initData() {
    if (!readFromDataFile()) createNewData();
}

bool DataEncrypt::readFromDataFile() {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path_, bytes)) return false;
    return parseXMLData(bytes.size(), bytes.data());
}

bool DataEncrypt::parseXMLData(size_t size, const uint8_t* bytes) {
    auto parsed = newDocument();
    if (bytes && size >= kHeadBytes) {
        const uint8_t* key = bytes;
        const uint8_t* iv = bytes + kKeyBytes;
        size_t blocks = (size - kHeadBytes) / kBlock;  // a trailing partial block is ignored
        std::vector<uint8_t> plain(blocks * kBlock);
        AesSchedule schedule;
        if (aes_setks_decrypt(key, 256, schedule) &&
            aes_cbc_decrypt(bytes + kHeadBytes, plain.data(), iv, blocks, schedule)) {
            // The text ends at its zero byte, or with the last block when a foreign file has none.
            size_t length = std::find(plain.begin(), plain.end(), uint8_t{0}) - plain.begin();
            if (length > 0) parsed->Parse(reinterpret_cast<const char*>(plain.data()), length);
        }
    }
    document_ = keepRootOnly(*parsed);
    return document_->RootElement() != nullptr;
}

void DataEncrypt::createNewData() {
    document_ = newDocument();
    document_->InsertEndChild(document_->NewDeclaration("1.0"));
    document_->InsertEndChild(document_->NewElement("UserData"));
}

void DataEncrypt::createKey(uint8_t* key) {
    for (size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<uint8_t>(lrand48() & 0xff);
}

void DataEncrypt::createIV(uint8_t* iv) {
    for (size_t i = 0; i < kIvBytes; ++i) iv[i] = static_cast<uint8_t>(lrand48() & 0xff);
}

std::string DataEncrypt::printDocument() const {
    tinyxml2::XMLPrinter printer(nullptr, false);
    document_->Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

std::vector<uint8_t> DataEncrypt::buildFileImage() const {
    std::string text = printDocument();
    size_t blocks = (text.size() + 1 + kBlock - 1) / kBlock;  // room for the text's zero byte
    std::vector<uint8_t> image(kHeadBytes + blocks * kBlock, 0);
    std::memcpy(image.data() + kHeadBytes, text.c_str(), text.size() + 1);

    srand48(static_cast<long>(engine::TimeSource::now()));
    uint8_t* key = image.data();
    uint8_t* iv = image.data() + kKeyBytes;
    createIV(iv);
    createKey(key);

    AesSchedule schedule;
    uint8_t* body = image.data() + kHeadBytes;
    if (!aes_setks_encrypt(key, 256, schedule) || !aes_cbc_encrypt(body, body, iv, blocks, schedule)) {
        engine::log("DataEncrypt: cipher failed");
        return {};
    }
    return image;
}

bool DataEncrypt::save() {
    std::vector<uint8_t> image = buildFileImage();
    if (image.empty()) return false;
    if (!engine::FileUtils::writeFileAtomically(path_, image.data(), image.size())) {
        engine::log("DataEncrypt: save to %s failed; the record stays in memory", path_.c_str());
        return false;
    }
    return true;
}

int DataEncrypt::getIntegerForKey(const std::string& key, int defaultValue) const {
    const char* text = textOf(*document_, key);
    return text ? NumberText::toInt(text) : defaultValue;
}

bool DataEncrypt::getBoolForKey(const std::string& key, bool defaultValue) const {
    const char* text = textOf(*document_, key);
    return text ? std::strcmp(text, "true") == 0 : defaultValue;
}

const char* DataEncrypt::getCStringForKey(const std::string& key) const { return textOf(*document_, key); }

void DataEncrypt::setIntegerForKey(const std::string& key, int value) {
    setValueForKey(key, *document_, NumberText::fromInt(value).c_str());
}

void DataEncrypt::setBoolForKey(const std::string& key, bool value) {
    setValueForKey(key, *document_, value ? "true" : "false");
}

void DataEncrypt::setStringForKey(const std::string& key, const std::string& value) {
    setValueForKey(key, *document_, value.c_str());
}
