// Geometry strings and relative file names of the media formats.
#include "engine/MediaText.h"

#include <cstdlib>
#include <filesystem>

#include <zlib.h>

#include "engine/FileUtils.h"

namespace engine::mediatext {

// Collects the numbers and steps over whatever lies between, so braces and commas need no parsing:
// "{{1,2},{3,4}}" gives 1, 2, 3, 4.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot converts to nothing and leaves end at p; stepping on by hand
            // keeps the loop from standing still.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

std::optional<Vec2> pointFromString(const std::string& text) {
    auto n = numbersIn(text);
    // Only the count is checked, so "12,-3.5" passes as well as "{12,-3.5}".
    if (n.size() != 2) return std::nullopt;
    return Vec2(n[0], n[1]);
}

std::optional<Size> sizeFromString(const std::string& text) {
    auto n = numbersIn(text);
    if (n.size() != 2) return std::nullopt;
    return Size(n[0], n[1]);
}

std::optional<Rect> rectFromString(const std::string& text) {
    auto n = numbersIn(text);
    if (n.size() != 4) return std::nullopt;
    return Rect(n[0], n[1], n[2], n[3]);
}

namespace {
// Length of the UTF-8 sequence starting at text[i] and its code point; 1 and U+FFFD when malformed.
size_t utf8At(const std::string& text, size_t i, char32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    // The high bits of the first byte give the length; 0 stands for a continuation byte or one
    // that cannot start a sequence.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // Returning 1 for a bad or cut-off sequence makes callers resume at the next byte, so their
    // loops go forward and end.
    if (n == 0 || i + n > text.size()) {
        cp = 0xFFFD;
        return 1;
    }
    if (n == 1) {
        cp = b;
        return 1;
    }
    // The mask drops the length marker: for n = 2 it is 0x1F, so C4 91 gives 4, then (4 << 6) |
    // 0x11 = 0x111.
    char32_t v = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return 1;
        }
        v = (v << 6) | (byte(i + k) & 0x3F);
    }
    cp = v;
    return n;
}
}  // namespace

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        i += utf8At(text, i, cp);
        out.push_back(cp);
    }
    return out;
}

// Steps exactly as decodeUtf8 does, so entry i is the byte length of its code point i and the
// lengths add up to text.size().
std::vector<size_t> utf8CharacterLengths(const std::string& text) {
    std::vector<size_t> out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t n = utf8At(text, i, cp);
        out.push_back(n);
        i += n;
    }
    return out;
}

std::optional<std::string> decodeBase64(const std::string& text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=' || ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
        else return std::nullopt;
        // Old bits shift up and the 0xFF mask below drops them. "TQ==" gives 19 and 16, so buffer
        // is 1232 with 12 bits; 1232 >> 4 is 77, "M", and the 4 spare bits are discarded.
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::optional<std::string> inflate(const std::string& data, size_t maxSize) {
    if (data.empty()) return std::nullopt;
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) return std::nullopt;  // +32: gzip or zlib header
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = ::inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - z.avail_out);
        // Checked per chunk, so out can pass maxSize by at most one chunk before the whole result
        // is refused.
        if (out.size() > maxSize) {
            rc = Z_MEM_ERROR;
            break;
        }
        // A full chunk may mean zlib still holds output, so input running out counts as truncation
        // only when the chunk has room left.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            rc = Z_DATA_ERROR;  // ran out of input before the end of the stream
            break;
        }
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string resolveBeside(const std::string& ownerFullPath, const std::string& name) {
    if (name.empty()) return {};
    auto& files = FileUtils::getInstance();
    // A file beside the owner wins over the resource search; an absolute name skips this step.
    if (name.front() != '/') {
        size_t slash = ownerFullPath.rfind('/');
        if (slash != std::string::npos) {
            std::string beside = ownerFullPath.substr(0, slash + 1) + name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(beside, ec)) return beside;
        }
    }
    return files.fullPathForFilename(name);
}

}  // namespace engine::mediatext
