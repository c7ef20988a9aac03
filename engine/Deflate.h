// Compression for the game's own files (replays): zlib data in and out, so that code above the
// engine never includes zlib.
#pragma once

#include <optional>
#include <string>

namespace engine::deflate {

// The bytes as zlib data (best compression).
std::string compress(const std::string& bytes);
// zlib or gzip data inflated; nullopt when it is neither, is cut short, or would inflate beyond
// maxSize bytes (so a small file cannot make a huge one).
std::optional<std::string> inflate(const std::string& data, size_t maxSize);

}  // namespace engine::deflate
