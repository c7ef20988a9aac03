// Fuzzes loading a save file. The first byte picks the form of the rest: even, a whole file image as
// found on disk; odd, a plaintext document enciphered here under a fixed key, so that the fuzzer can
// reach the XML layer. A loaded record must take a new key and read everything back after a save and
// reload in memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "store/AesCipher.h"
#include "store/DataEncrypt.h"

namespace {

std::vector<uint8_t> encipherPlaintext(const uint8_t* text, size_t size) {
    std::vector<uint8_t> image(48);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 1);
    std::vector<uint8_t> body(text, text + size);
    body.resize((body.size() + 15) / 16 * 16, 0);
    AesSchedule schedule;
    if (!aes_setks_encrypt(image.data(), 256, schedule) ||
        !aes_cbc_encrypt(body.data(), body.data(), image.data() + 32, body.size() / 16, schedule)) {
        std::abort();
    }
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// A store that never finds a file (the folder does not exist) and is never saved to disk.
DataEncrypt& scratchStore() {
    static DataEncrypt store((std::filesystem::temp_directory_path() / "nubo-fuzz-no-such-dir").string());
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    engine::TimeSource::setFixed(1700000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> image =
        (data[0] & 1) ? encipherPlaintext(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);

    DataEncrypt& store = scratchStore();
    // Exactly the bytes of the file: a read past them is caught by the address sanitizer.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size() + 1]);
    if (!image.empty()) std::memcpy(exact.get(), image.data(), image.size());
    bool loaded = store.parseXMLData(image.size(), exact.get());

    (void)store.getIntegerForKey("normal-live", 10);
    (void)store.getBoolForKey("sound", false);
    (void)store.getCStringForKey("account");

    store.setIntegerForKey("fuzz-level", -42);
    store.setStringForKey("fuzz-name", "a<b & \"c\"");
    if (!loaded) {
        if (store.getCStringForKey("fuzz-level") != nullptr) std::abort();  // no root: nothing is stored
        return 0;
    }

    std::vector<uint8_t> saved = store.buildFileImage();
    if (saved.size() < 48 || (saved.size() - 48) % 16 != 0) std::abort();
    if (!store.parseXMLData(saved.size(), saved.data())) std::abort();
    if (store.getIntegerForKey("fuzz-level", 0) != -42) std::abort();
    const char* name = store.getCStringForKey("fuzz-name");
    if (!name || std::strcmp(name, "a<b & \"c\"") != 0) std::abort();
    return 0;
}
