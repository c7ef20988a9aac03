// AES-256 ECB/CBC without padding over libcrypto's EVP interface.
#include "store/AesCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace {

using ContextPtr = std::unique_ptr<EVP_CIPHER_CTX, AesSchedule::ContextFree>;

// Builds a context already keyed for one direction, or null if any step fails; the owning pointer
// frees a half-built one on each early return. ECB passes a null iv.
ContextPtr newContext(const EVP_CIPHER* cipher, const uint8_t* key, const uint8_t* iv, bool encrypt) {
    ContextPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1) return nullptr;
    // Our blocks are always whole and the file carries no padding of the library's own.
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return nullptr;
    return ctx;
}

// A non-null ecb is the sign that the schedule is usable, so it is dropped first: a failed call
// leaves no older key in service.
bool setKey(const uint8_t* key, int bits, AesSchedule& schedule, bool encrypt) {
    schedule.ecb.reset();
    if (bits != 256 || key == nullptr) return false;
    // The key is kept beside the ECB context because cbc() builds a new context from it on each
    // call.
    std::memcpy(schedule.key.data(), key, schedule.key.size());
    schedule.encrypt = encrypt;
    schedule.ecb = newContext(EVP_aes_256_ecb(), schedule.key.data(), nullptr, encrypt);
    return schedule.ecb != nullptr;
}

bool update(EVP_CIPHER_CTX* ctx, const uint8_t* in, uint8_t* out, size_t bytes) {
    if (bytes == 0) return true;
    if (bytes > static_cast<size_t>(INT_MAX)) return false;
    int written = 0;
    if (EVP_CipherUpdate(ctx, out, &written, in, static_cast<int>(bytes)) != 1) return false;
    // With padding off, whole blocks come out in full. A length of 20 would write 16 and hold back
    // 4, so it returns false.
    return static_cast<size_t>(written) == bytes;
}

// ECB carries nothing from one block to the next, so a single context serves every call.
bool ecb(const uint8_t* in, uint8_t* out, const AesSchedule& schedule, bool encrypt) {
    if (!schedule.ecb || schedule.encrypt != encrypt) return false;
    return update(schedule.ecb.get(), in, out, AesSchedule::kBlockBytes);
}

bool cbc(const uint8_t* in, uint8_t* out, const uint8_t* iv, size_t blocks, const AesSchedule& schedule,
         bool encrypt) {
    if (!schedule.ecb || schedule.encrypt != encrypt || iv == nullptr) return false;
    // Keeps blocks * 16 within the int that libcrypto takes: at most 134217727 blocks.
    if (blocks > static_cast<size_t>(INT_MAX) / AesSchedule::kBlockBytes) return false;
    // Chaining starts afresh from iv on each call. To carry on a longer message, the caller passes
    // the last ciphertext block as the next iv.
    ContextPtr ctx = newContext(EVP_aes_256_cbc(), schedule.key.data(), iv, encrypt);
    return ctx && update(ctx.get(), in, out, blocks * AesSchedule::kBlockBytes);
}

}  // namespace

void AesSchedule::ContextFree::operator()(evp_cipher_ctx_st* ctx) const { EVP_CIPHER_CTX_free(ctx); }

AesSchedule::AesSchedule() = default;

// OPENSSL_cleanse is used because a plain memset on a dying object may be optimised away.
AesSchedule::~AesSchedule() { OPENSSL_cleanse(key.data(), key.size()); }

bool aes_setks_encrypt(const uint8_t* key, int bits, AesSchedule& schedule) {
    return setKey(key, bits, schedule, true);
}

bool aes_setks_decrypt(const uint8_t* key, int bits, AesSchedule& schedule) {
    return setKey(key, bits, schedule, false);
}

bool aes_ecb_encrypt(const uint8_t* in, uint8_t* out, const AesSchedule& schedule) {
    return ecb(in, out, schedule, true);
}

bool aes_ecb_decrypt(const uint8_t* in, uint8_t* out, const AesSchedule& schedule) {
    return ecb(in, out, schedule, false);
}

bool aes_cbc_encrypt(const uint8_t* in, uint8_t* out, const uint8_t* iv, size_t blocks,
                     const AesSchedule& schedule) {
    return cbc(in, out, iv, blocks, schedule, true);
}

bool aes_cbc_decrypt(const uint8_t* in, uint8_t* out, const uint8_t* iv, size_t blocks,
                     const AesSchedule& schedule) {
    return cbc(in, out, iv, blocks, schedule, false);
}
