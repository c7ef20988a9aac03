// AES-256 in ECB and CBC mode over whole blocks, no padding: the save file's cipher, a thin layer over
// OpenSSL's libcrypto.
//
// Every function returns false (and leaves `out` unspecified) when the schedule is not set up for its
// direction or libcrypto reports an error. `in` and `out` may be the same buffer or fully separate
// ones, never partly overlapping. The IV buffer is only read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct evp_cipher_ctx_st;

// An expanded key for one direction. Owns its libcrypto context and wipes the key when it goes.
struct AesSchedule {
    static constexpr size_t kKeyBytes = 32;
    static constexpr size_t kBlockBytes = 16;

    AesSchedule();
    ~AesSchedule();
    AesSchedule(const AesSchedule&) = delete;
    AesSchedule& operator=(const AesSchedule&) = delete;

    struct ContextFree {
        void operator()(evp_cipher_ctx_st* ctx) const;
    };

    std::array<uint8_t, kKeyBytes> key{};
    bool encrypt = true;
    std::unique_ptr<evp_cipher_ctx_st, ContextFree> ecb;  // null until a key is set
};

// Sets up `schedule` for the key; `bits` must be 256.
bool aes_setks_encrypt(const uint8_t* key, int bits, AesSchedule& schedule);
bool aes_setks_decrypt(const uint8_t* key, int bits, AesSchedule& schedule);

// One 16-byte block.
bool aes_ecb_encrypt(const uint8_t* in, uint8_t* out, const AesSchedule& schedule);
bool aes_ecb_decrypt(const uint8_t* in, uint8_t* out, const AesSchedule& schedule);

// CBC over `blocks` whole blocks starting from the 16-byte `iv`.
bool aes_cbc_encrypt(const uint8_t* in, uint8_t* out, const uint8_t* iv, size_t blocks,
                     const AesSchedule& schedule);
bool aes_cbc_decrypt(const uint8_t* in, uint8_t* out, const uint8_t* iv, size_t blocks,
                     const AesSchedule& schedule);
