// Argon2id password hashes, random tokens and names.
#include "gateway/Credentials.h"

#include <sodium.h>

#include <array>
#include <string_view>

namespace nubo::gateway {

namespace {

constexpr std::array<std::string_view, 32> adjectives = {
    "Brave", "Calm", "Clever", "Bright", "Swift", "Quiet", "Lucky", "Happy", "Gentle", "Bold", "Merry",
    "Sunny", "Witty", "Eager", "Jolly", "Keen", "Kind", "Lively", "Noble", "Proud", "Quick", "Rapid",
    "Shiny", "Smart", "Steady", "Sweet", "Tidy", "Warm", "Wise", "Zesty", "Cosy", "Fancy"};
constexpr std::array<std::string_view, 32> nouns = {
    "Otter", "Panda", "Tiger", "Falcon", "Koala", "Badger", "Beaver", "Bison", "Camel", "Crane", "Dolphin",
    "Eagle", "Ferret", "Gecko", "Heron", "Ibis", "Jaguar", "Lemur", "Lynx", "Marten", "Moose", "Newt",
    "Owl", "Parrot", "Puffin", "Rabbit", "Raven", "Seal", "Sparrow", "Turtle", "Walrus", "Yak"};

std::string hex(const unsigned char* bytes, std::size_t n) {
    // sodium_bin2hex also writes a terminating NUL and needs room for it: 32 bytes take a buffer
    // of 65, and pop_back leaves the 64 digits.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

}  // namespace

// sodium_init gives 0 the first time, 1 when already initialised and -1 on failure, so a repeated
// call still counts as success.
bool Credentials::init() { return sodium_init() >= 0; }

std::string Credentials::hashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so two hashes of one password differ and can only be checked
    // through verifyPassword. Hashing fails mainly when its memory cannot be had; the caller must
    // test for the empty result before storing it.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool Credentials::verifyPassword(const std::string& hash, const std::string& password) {
    // A valid hash with its NUL fits in crypto_pwhash_STRBYTES, so a longer one cannot be genuine.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string Credentials::newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

// Without salt or key the same token always gives the same digest, so it can be looked up by it. A
// fast hash is enough here because newToken's values are random, unlike passwords.
std::string Credentials::tokenHash(const std::string& token) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return hex(digest, sizeof digest);
}

std::string Credentials::randomName() {
    std::string name(adjectives[randombytes_uniform(adjectives.size())]);
    name += nouns[randombytes_uniform(nouns.size())];
    // The draw is 0 to 8999, so the number is 1000 to 9999. Names can repeat, and nothing here
    // checks that one is free.
    name += std::to_string(1000 + randombytes_uniform(9000));
    return name;
}

}  // namespace nubo::gateway
