// Geometry strings and relative file names of the media formats.
#include "engine/MediaText.h"

#include <cstdlib>
#include <filesystem>

#include "engine/FileUtils.h"

namespace engine::mediatext {

std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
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

std::string resolveBeside(const std::string& ownerFullPath, const std::string& name) {
    if (name.empty()) return {};
    auto& files = FileUtils::getInstance();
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
