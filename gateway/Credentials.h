// Passwords, tokens and random account names, all from libsodium.
#pragma once

#include <string>

namespace nubo::gateway {

// Call `init` once before anything else (it is safe to call again).
class Credentials {
public:
    static bool init();
    // An Argon2id hash string (salt and limits inside), or "" when hashing failed.
    static std::string hashPassword(const std::string& password);
    static bool verifyPassword(const std::string& hash, const std::string& password);
    // 256 random bits as 64 hex digits.
    static std::string newToken();
    // What is kept of a token: an unkeyed BLAKE2b digest in hex; the token itself is never stored.
    static std::string tokenHash(const std::string& token);
    // A readable name such as "BraveOtter4821": a word pair and four digits (about 10^7 choices).
    static std::string randomName();
};

}  // namespace nubo::gateway
