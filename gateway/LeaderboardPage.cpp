// The leaderboard page's markup, style sheet and its policy.
#include "gateway/LeaderboardPage.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace nubo::gateway {

namespace {

// The game's sky, the high score board's blue rows and its gold star.
constexpr std::string_view styleSheet =
    "body{margin:0;min-height:100vh;font:16px/1.4 'DejaVu Sans',Verdana,sans-serif;color:#1d3c6e;"
    "background:linear-gradient(#52a8ef,#bde6fd)}"
    "header{padding:18px 24px;color:#fff;text-shadow:0 2px 0 #2f6fb5}"
    "h1{margin:0;font-size:30px}nav a{color:#fff;margin-right:16px;font-weight:bold}"
    "main{display:flex;flex-wrap:wrap;gap:20px;padding:0 20px 24px}"
    "section{flex:1 1 340px;background:#fff;border:3px solid #7aa9e0;border-radius:16px;padding:12px}"
    "h2{margin:4px 8px 10px;color:#2f6fb5}"
    "table{width:100%;border-collapse:separate;border-spacing:0 4px}"
    "th{text-align:left;color:#4a74b3;padding:2px 10px}"
    "td{padding:5px 10px;background:#4a74b3;color:#fff}"
    "tr:nth-child(even) td{background:#5a85bf}"
    "td:first-child{border-radius:8px 0 0 8px;width:3em;text-align:right}"
    "td:last-child{border-radius:0 8px 8px 0;text-align:right;font-weight:bold}"
    "td.name{overflow-wrap:anywhere}"
    "tr:first-child td:first-child{color:#f6c343}"
    "p.empty{margin:8px;color:#4a74b3}";

// Base64 writes 4 characters for each 3 bytes begun, so the 32 bytes of a SHA-256 digest need 4 *
// ((32 + 2) / 3) = 44.
std::string base64(const unsigned char* data, int size) {
    std::string out(static_cast<std::size_t>(4 * ((size + 2) / 3)), '\0');
    // EVP_EncodeBlock also writes a null behind the characters. It falls on the string's own
    // terminator, and the returned count leaves it out.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, size);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string makePolicy() {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(styleSheet.data()), styleSheet.size(), digest);
    // default-src is no fallback for base-uri, form-action and frame-ancestors, so each of them
    // has to be closed by name.
    return "default-src 'none'; style-src 'sha256-" + base64(digest, SHA256_DIGEST_LENGTH) +
           "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// The title goes in as it stands, so it must be plain text without markup characters; `rows` must
// point to a vector, which may be empty.
void appendList(std::string& out, const LeaderboardPage::List& list) {
    out += "<section><h2>";
    out += list.title;
    out += "</h2>";
    const auto& rows = *list.rows;
    if (rows.empty()) {
        out += "<p class=\"empty\">No scores yet.</p></section>";
        return;
    }
    out += "<table><thead><tr><th>#</th><th>Name</th><th>Score</th></tr></thead><tbody>";
    // The rank is the row's place in the vector, so rows must arrive in rank order, and two equal
    // scores still get different numbers.
    for (std::size_t i = 0; i < rows.size() && i < LeaderboardPage::rowsShown; ++i) {
        out += "<tr><td>" + std::to_string(i + 1) + "</td><td class=\"name\">";
        out += LeaderboardPage::escape(rows[i].name);
        out += "</td><td>" + std::to_string(rows[i].score) + "</td></tr>";
    }
    out += "</tbody></table></section>";
}

}  // namespace

// Hashed on the first call only. The language makes that initialisation happen once even with
// several threads calling, and the reference stays valid until the program exits.
const std::string& LeaderboardPage::contentSecurityPolicy() {
    static const std::string policy = makePolicy();
    return policy;
}

// One pass over the input, so the & of a reference just written is not escaped again: "a<b" gives
// "a&lt;b". Going byte by byte is fine for UTF-8, because these five ASCII characters never occur
// inside a multi-byte sequence.
std::string LeaderboardPage::escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string LeaderboardPage::render(const std::vector<List>& lists) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>Nubo Connect top scores</title><style>";
    // The browser hashes the exact text between the style tags and compares it with the policy.
    // Even one space or newline added here, and not in `styleSheet`, would make it ignore the
    // whole sheet.
    out += styleSheet;
    out += "</style></head><body><header><h1>Nubo Connect top scores</h1><nav><a href=\"/\">Both</a>";
    out += "<a href=\"/leaderboard/normal\">Normal</a><a href=\"/leaderboard/endless\">Endless</a></nav></header><main>";
    for (const auto& list : lists) appendList(out, list);
    out += "</main></body></html>\n";
    return out;
}

}  // namespace nubo::gateway
