// The save file's cipher against the published AES-256 and CBC-AES256 vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/AesCipher.h"

namespace {

// Turns each pair of digits into one byte, so "0a1b" gives 0x0a and 0x1b. The bound i + 1 leaves
// out an unpaired last digit: five digits give two bytes.
std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// FIPS-197, appendix C.3.
const std::string kFipsKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string kFipsPlain = "00112233445566778899aabbccddeeff";
const std::string kFipsCipher = "8ea2b7ca516745bfeafc49904b496089";

// SP 800-38A, F.2.5 and F.2.6 (CBC-AES256).
const std::string kCbcKey = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string kCbcIv = "000102030405060708090a0b0c0d0e0f";
const std::string kCbcPlain =
    "6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710";
const std::string kCbcCipher =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd6" "9cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461" "b2eb05e2c39be9fcda6c19078c6a9d1b";

}  // namespace

TEST(AesCipherTest, EcbMatchesFips197InPlaceAndBack) {
    std::vector<uint8_t> key = hex(kFipsKey);
    std::vector<uint8_t> block = hex(kFipsPlain);
    AesSchedule enc;
    // The size is given in bits, while the key holds 32 bytes.
    ASSERT_TRUE(aes_setks_encrypt(key.data(), 256, enc));
    // Input and output are the same buffer, so the cipher must not write a byte it still has to
    // read.
    ASSERT_TRUE(aes_ecb_encrypt(block.data(), block.data(), enc));
    EXPECT_EQ(block, hex(kFipsCipher));

    AesSchedule dec;
    ASSERT_TRUE(aes_setks_decrypt(key.data(), 256, dec));
    // The first decryption goes to a separate buffer and leaves the ciphertext in block, which the
    // in-place decryption below still needs.
    std::vector<uint8_t> back(16);
    ASSERT_TRUE(aes_ecb_decrypt(block.data(), back.data(), dec));
    EXPECT_EQ(back, hex(kFipsPlain));
    ASSERT_TRUE(aes_ecb_decrypt(block.data(), block.data(), dec));
    EXPECT_EQ(block, hex(kFipsPlain));
}

TEST(AesCipherTest, CbcMatchesSp80038aAndLeavesTheIvAlone) {
    std::vector<uint8_t> key = hex(kCbcKey);
    std::vector<uint8_t> iv = hex(kCbcIv);
    std::vector<uint8_t> data = hex(kCbcPlain);

    AesSchedule enc;
    ASSERT_TRUE(aes_setks_encrypt(key.data(), 256, enc));
    // The length counts 16-byte blocks, not bytes: the 64 bytes of data make 4.
    ASSERT_TRUE(aes_cbc_encrypt(data.data(), data.data(), iv.data(), 4, enc));  // in place
    EXPECT_EQ(data, hex(kCbcCipher));
    // The same iv vector is handed to the decryption below, which would fail on its first block
    // had the encryption changed it.
    EXPECT_EQ(iv, hex(kCbcIv));

    AesSchedule dec;
    ASSERT_TRUE(aes_setks_decrypt(key.data(), 256, dec));
    std::vector<uint8_t> plain(data.size());
    ASSERT_TRUE(aes_cbc_decrypt(data.data(), plain.data(), iv.data(), 4, dec));
    EXPECT_EQ(plain, hex(kCbcPlain));
    EXPECT_EQ(iv, hex(kCbcIv));

    // Each call starts again from the IV it is given: the schedule keeps no chaining state.
    std::vector<uint8_t> again(16);
    ASSERT_TRUE(aes_cbc_decrypt(data.data(), again.data(), iv.data(), 1, dec));
    // One block is 16 bytes, which is 32 hex digits of the expected text.
    EXPECT_EQ(again, hex(kCbcPlain.substr(0, 32)));
}

TEST(AesCipherTest, RefusesOtherKeySizesAndTheWrongDirection) {
    std::vector<uint8_t> key = hex(kCbcKey);
    std::vector<uint8_t> iv = hex(kCbcIv);
    std::vector<uint8_t> block(16);
    AesSchedule schedule;
    // A refused key size must also leave the schedule unusable, as the next call shows.
    EXPECT_FALSE(aes_setks_encrypt(key.data(), 128, schedule));
    EXPECT_FALSE(aes_ecb_encrypt(block.data(), block.data(), schedule));  // never set up

    ASSERT_TRUE(aes_setks_encrypt(key.data(), 256, schedule));
    // A schedule works only in the direction it was set up for. Using it the other way returns
    // false.
    EXPECT_FALSE(aes_ecb_decrypt(block.data(), block.data(), schedule));
    EXPECT_FALSE(aes_cbc_decrypt(block.data(), block.data(), iv.data(), 1, schedule));
    // Zero blocks is a valid length and counts as success, unlike a wrong schedule.
    EXPECT_TRUE(aes_cbc_encrypt(block.data(), block.data(), iv.data(), 0, schedule));  // nothing to do
}
