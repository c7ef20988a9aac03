// The browser build's files, served from memory.
#include "gateway/StaticSite.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace nubo::gateway {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which .wasm and .gz files need. An empty file
// counts as read: inserting nothing marks `text` as failed, but the result looks only at `in`, so
// `out` is empty and the call succeeds.
bool readWhole(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return static_cast<bool>(in) || in.eof();
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: `tolower` is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool StaticSite::load(const std::string& dir, std::string& error) {
    files_.clear();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        error = "cannot read the web folder " + dir + ": " + ec.message();
        return false;
    }
    // Compressed copies wait here until the folder is read through, because a directory iterator
    // gives no order and NAME.gz may come before NAME.
    std::map<std::string, std::string> packed;
    for (const fs::directory_entry& entry : it) {
        // Subfolders are skipped, and so is an entry whose type can't be read, since the call then
        // returns false.
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        std::string body;
        if (!readWhole(entry.path(), body)) {
            error = "cannot read " + entry.path().string();
            return false;
        }
        if (endsWith(name, ".gz")) {
            // Filed under the name it stands for: "app.js.gz" becomes "app.js". It never enters
            // `files_` under its own name, so a request for "/app.js.gz" finds nothing.
            packed.emplace(name.substr(0, name.size() - 3), std::move(body));
        } else {
            files_[name].body = std::move(body);
        }
    }
    for (auto& [name, body] : packed) {
        auto f = files_.find(name);
        if (f == files_.end()) continue;  // a copy of nothing served
        f->second.gzip = std::move(body);
        f->second.hasGzip = true;
    }
    if (!files_.count("index.html")) {
        error = "the web folder " + dir + " has no index.html";
        files_.clear();
        return false;
    }
    return true;
}

std::string StaticSite::contentTypeOf(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".wasm", "application/wasm"},
        {".json", "application/json"},         {".png", "image/png"},
        {".svg", "image/svg+xml"},             {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // Lowered first, so "LOGO.PNG" still matches ".png". The order of the table is free, as no
    // extension in it is the ending of another.
    std::string n = lower(name);
    for (auto& [ext, type] : types)
        if (endsWith(n, ext)) return std::string(type);
    return "application/octet-stream";
}

bool StaticSite::isHashedName(std::string_view name) {
    // NAME.<16 hex>.EXT
    size_t lastDot = name.rfind('.');
    // A dot before position 17 leaves no room for a dot and 16 digits, and the unsigned
    // subtraction below would wrap around.
    if (lastDot == std::string_view::npos || lastDot < 17) return false;
    // In "app.0123456789abcdef.js" the last dot is at 20, so the hash dot must be at 3 and the
    // digits fill 4 to 19.
    size_t hashDot = lastDot - 17;
    if (name[hashDot] != '.') return false;
    for (size_t i = hashDot + 1; i < lastDot; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    // The part before the hash must not be empty.
    return hashDot > 0;
}

bool StaticSite::acceptsGzip(std::string_view acceptEncoding) {
    // Comma-separated codings, each with an optional ";q=VALUE"; gzip (or *) with q=0 is a refusal.
    std::string text = lower(acceptEncoding);
    size_t pos = 0;
    // The last item sets `pos` to size + 1, which ends the loop; an empty header gives one empty
    // item and then false.
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        size_t semi = item.find(';');
        std::string coding = item.substr(0, semi);
        coding.erase(0, coding.find_first_not_of(" \t"));
        // For an all-blank item the first erase empties the string, and here npos + 1 wraps to 0,
        // so this one does nothing.
        coding.erase(coding.find_last_not_of(" \t") + 1);
        if (coding != "gzip" && coding != "x-gzip") continue;
        if (semi == std::string::npos) return true;
        std::string params = item.substr(semi + 1);
        size_t q = params.find("q=");
        if (q == std::string::npos) return true;
        // The first gzip item decides. "gzip;q=0.5" gives 0.5 and true, "gzip;q=0" gives false; a
        // value that is no number also reads as 0.
        return std::strtod(params.c_str() + q + 2, nullptr) > 0.0;
    }
    return false;
}

std::optional<StaticSite::Reply> StaticSite::serve(std::string_view path, std::string_view acceptEncoding) const {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::string_view name = path.substr(1);
    if (name.empty()) name = "index.html";
    // Only plain names of the top folder: nothing with a separator, an escape or a leading dot.
    if (name.find_first_of("/\\%") != std::string_view::npos || name.front() == '.') return std::nullopt;
    auto f = files_.find(name);
    if (f == files_.end()) return std::nullopt;
    Reply r;
    // Taken from the plain name even when the gzip body goes out: the type describes the unpacked
    // content.
    r.contentType = contentTypeOf(name);
    const bool gzip = f->second.hasGzip && acceptsGzip(acceptEncoding);
    r.body = gzip ? f->second.gzip : f->second.body;
    if (gzip) r.headers.emplace_back("Content-Encoding", "gzip");
    // Sent with the plain body too, so that a shared cache keeps the two forms apart whichever it
    // stored first.
    if (f->second.hasGzip) r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("Cache-Control", isHashedName(name) ? "public, max-age=31536000, immutable" : "no-store");
    r.headers.emplace_back("Content-Security-Policy", kPolicy);
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    r.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    return r;
}

}  // namespace nubo::gateway
