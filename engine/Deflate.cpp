// zlib behind the engine.
#include "engine/Deflate.h"

#include <zlib.h>

#include "engine/MediaText.h"

namespace engine::deflate {

std::string compress(const std::string& bytes) {
    // compressBound gives the worst-case size, so the buffer can hold even input that does not
    // shrink.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    // compress2 has replaced size with the count of bytes written; the unused tail is cut off
    // here.
    out.resize(size);
    return out;
}

std::optional<std::string> inflate(const std::string& data, size_t maxSize) { return mediatext::inflate(data, maxSize); }

}  // namespace engine::deflate
