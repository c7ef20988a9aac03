// The browser build's files (nubo-gateway --web DIR): read once at start, served by exact name.
//
// Serves the top folder's regular files only ("/" is index.html); a name the folder does not hold,
// a subfolder or a path with "..", "%" or a query's tricks is not found. Each reply carries its content
// type, a gzip body when the client accepts gzip and the folder holds NAME.gz (with Vary:
// Accept-Encoding), and caching headers: a name with a content hash (NAME.<16 hex digits>.EXT) is
// immutable for a year, anything else (index.html) is never stored. Every reply carries the page's
// Content-Security-Policy: scripts, styles, pictures and connections from this origin only, WebAssembly
// compiled, nothing framed, no plug-ins, no forms.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nubo::gateway {

class StaticSite {
public:
    struct Reply {
        int status = 200;
        std::string contentType;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    // Reads every file of `dir`; false with `error` when the folder cannot be read or has no index.html.
    bool load(const std::string& dir, std::string& error);
    // The reply for a request path (the target without its query), or nullopt when the site has no
    // such file (the gateway's own answers come next).
    std::optional<Reply> serve(std::string_view path, std::string_view acceptEncoding) const;
    size_t fileCount() const { return files_.size(); }

    static constexpr const char* kPolicy =
        "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    static std::string contentTypeOf(std::string_view name);
    static bool isHashedName(std::string_view name);
    static bool acceptsGzip(std::string_view acceptEncoding);

private:
    struct File {
        std::string body;
        std::string gzip;  // empty: no precompressed copy
        bool hasGzip = false;
    };
    std::map<std::string, File, std::less<>> files_;
};

}  // namespace nubo::gateway
