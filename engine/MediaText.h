// Small readers shared by the media file formats (atlases, particle files, bitmap fonts): geometry
// written as text ("{x,y}", "{w,h}", "{{x,y},{w,h}}") and files named relative to the file that names them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine::mediatext {

// Every number in the text in order ("{{1,2},{3,4}}" gives 1, 2, 3, 4).
std::vector<float> numbersIn(const std::string& text);
// nullopt unless the text holds exactly the expected count of numbers.
std::optional<Vec2> pointFromString(const std::string& text);
std::optional<Size> sizeFromString(const std::string& text);
std::optional<Rect> rectFromString(const std::string& text);

// UTF-8 to code points; a malformed byte becomes U+FFFD and decoding goes on with the next byte.
std::u32string decodeUtf8(const std::string& text);
// The byte lengths of the UTF-8 characters of a text, in order (for breaking words between characters).
std::vector<size_t> utf8CharacterLengths(const std::string& text);

// Base64 (line breaks and spaces ignored) to bytes; nullopt on any other character.
std::optional<std::string> decodeBase64(const std::string& text);
// gzip or zlib data inflated (the kind is read from its header); nullopt when it is neither or is cut
// short, or when it would inflate beyond maxSize bytes.
std::optional<std::string> inflate(const std::string& data, size_t maxSize = 64u << 20);

// A file named inside another: looked up in the folder of the naming file first (ownerFullPath is a
// full path), then as a resource name. Empty when found nowhere.
std::string resolveBeside(const std::string& ownerFullPath, const std::string& name);

}  // namespace engine::mediatext
