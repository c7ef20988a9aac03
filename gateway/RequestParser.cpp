// Request target splitting and decoding: the only code that reads raw query text.
#include "gateway/RequestParser.h"

namespace nubo::gateway {

namespace {

// Turns a raw request target into a ParsedRequest, or into a refusal that carries only a fixed
// reason. parse splits before it decodes, so an escaped '&' or '=' stays part of a name or value
// instead of acting as a separator. Each decoded piece then goes through cleanText, because an
// escape can produce bytes that the raw text did not show. The functions share no state, and the
// first broken rule ends the parse.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Starts from a fresh result, so ok stays false and no path or parameter parsed before the refusal
// leaks out.
ParsedRequest refuse(const char* reason) {
    ParsedRequest r;
    r.reason = reason;
    return r;
}

bool cleanText(std::string_view s) { return RequestParser::isUtf8(s) && !RequestParser::hasControl(s); }

}  // namespace

// The pointer refers into params, so it holds only while this ParsedRequest lives and params is
// unchanged.
const std::string* ParsedRequest::find(std::string_view name) const {
    for (const auto& [key, value] : params)
        if (key == name) return &value;
    return nullptr;
}

bool RequestParser::percentDecode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // The '%' itself counts: "%4" at the end leaves two bytes and is refused before in[i +
            // 2] is read.
            if (in.size() - i < 3) return false;
            int hi = hexValue(in[i + 1]);
            int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            // "%2F" gives 2 * 16 + 15 = 47, which is '/'. Output is not scanned again, so "%252F"
            // becomes "%2F".
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

bool RequestParser::isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        char32_t cp;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by sequence length. The bytes C0 AF have length 2 but give 0x2F, below 0x80, so
        // this longer spelling of '/' is refused.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool RequestParser::hasControl(std::string_view s) {
    for (char c : s) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

ParsedRequest RequestParser::parse(std::string_view target) {
    if (target.size() > maxTargetBytes) return refuse("request target too long");
    if (target.empty() || target.front() != '/') return refuse("bad request target");
    std::size_t q = target.find('?');
    std::string_view rawPath = target.substr(0, q);
    std::string_view rawQuery = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    if (std::size_t hash = rawQuery.find('#'); hash != std::string_view::npos) return refuse("bad request target");

    ParsedRequest r;
    if (!percentDecode(rawPath, false, r.path)) return refuse("bad percent-escape");
    if (!cleanText(r.path)) return refuse("bad characters in path");

    while (!rawQuery.empty()) {
        std::size_t amp = rawQuery.find('&');
        std::string_view piece = rawQuery.substr(0, amp);
        // Advances before the piece is examined, so the continue for an empty piece cannot loop
        // forever.
        rawQuery = amp == std::string_view::npos ? std::string_view{} : rawQuery.substr(amp + 1);
        if (piece.empty()) continue;
        if (r.params.size() == maxParams) return refuse("too many parameters");
        std::size_t eq = piece.find('=');
        std::string name;
        std::string value;
        // Without '=', eq is npos and the whole piece is the name; "flag" and "flag=" both give an
        // empty value.
        if (!percentDecode(piece.substr(0, eq), true, name)) return refuse("bad percent-escape");
        if (eq != std::string_view::npos && !percentDecode(piece.substr(eq + 1), true, value))
            return refuse("bad percent-escape");
        if (name.empty() || name.size() > maxNameBytes) return refuse("bad parameter name");
        if (value.size() > maxValueBytes) return refuse("parameter value too long");
        if (!cleanText(name) || !cleanText(value)) return refuse("bad characters in parameter");
        // Compares decoded names, so "a=1&%61=2" counts as a repeat.
        if (r.find(name)) return refuse("repeated parameter");
        r.params.emplace_back(std::move(name), std::move(value));
    }
    r.ok = true;
    return r;
}

}  // namespace nubo::gateway
