// Reads and checks the content folder, and renders its two replies once.
#include "gateway/Content.h"

#include <json/json.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nubo::gateway {

namespace {

constexpr std::array<const char*, 13> adKeys = {
    "startapp_devID", "startapp_appID",   "admob_bannerID",    "admob_interstitialID",    "vserv_bannerID",
    "vserv_interstitialID", "smaato_pubID", "smaato_adspace", "fb_banner_ads_id", "fb_full_ads_id",
    "chartboost_app_id", "chartboost_app_signature", "campaign"};
constexpr std::size_t maxPictureBytes = 4 << 20;

bool readFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Parses `text` as a JSON array; false with `error` for anything else. jsoncpp throws past its nesting
// limit (and on some malformed input): that is a bad file too, never an escaping exception.
bool parseJsonArray(const std::string& text, const char* file, Json::Value& out, std::string& error) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errs;
    bool ok = false;
    try {
        ok = reader->parse(text.data(), text.data() + text.size(), &out, &errs);
    } catch (const std::exception& e) {
        errs = e.what();
    }
    if (!ok || !out.isArray()) {
        error = std::string(file) + " is not a JSON array" + (errs.empty() ? "" : ": " + errs);
        return false;
    }
    return true;
}

// The text member `key` of `entry` into `out` ("" when absent); false when it is there but no text.
bool optionalText(const Json::Value& entry, const char* key, std::string& out) {
    const Json::Value* v = entry.find(key, key + std::strlen(key));
    if (!v || v->isNull()) {
        out.clear();
        return true;
    }
    if (!v->isString()) return false;
    out = v->asString();
    return true;
}

// The plain files of `dir` that may be served: regular, one link, a plain name, not too big. `dir`
// itself must be a real folder; a symbolic link there is refused like one inside it.
std::map<std::string, Picture> readPictures(const std::filesystem::path& dir);

std::string md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string contentTypeOf(const std::string& name) {
    auto ends = [&](const char* ext) { return name.size() > std::strlen(ext) && name.ends_with(ext); };
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".webp")) return "image/webp";
    return "application/octet-stream";
}

std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    return Json::writeString(w, v);
}

std::map<std::string, Picture> readPictures(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, Picture> into;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return into;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string name = p.filename().string();
        // What the entry itself is (a link is not followed), and how many names its file has: a hard
        // link can bring in a file from anywhere on the same disk.
        fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::is_regular_file(st) || !Content::plainName(name)) continue;
        if (fs::hard_link_count(p, ec) != 1 || ec) continue;
        auto size = fs::file_size(p, ec);
        if (ec || size > maxPictureBytes) continue;
        Picture pic;
        if (!readFile(p, pic.bytes)) continue;
        pic.contentType = contentTypeOf(name);
        into.emplace(name, std::move(pic));
    }
    return into;
}

}  // namespace

bool Content::plainName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

const Picture* Content::picture(const std::string& folder, const std::string& name) const {
    auto f = pictures_.find(folder);
    if (f == pictures_.end()) return nullptr;
    auto p = f->second.find(name);
    return p == f->second.end() ? nullptr : &p->second;
}

std::shared_ptr<const Content> Content::load(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    fs::path root(dir);
    Folders pictures;
    for (const char* folder : {"hd", "sd"}) pictures[folder] = readPictures(root / folder);
    std::string ads, promotions;
    if (!readFile(root / "ads.json", ads)) {
        error = "cannot read ads.json";
        return nullptr;
    }
    if (!readFile(root / "promotions.json", promotions)) {
        error = "cannot read promotions.json";
        return nullptr;
    }
    return fromTexts(ads, promotions, std::move(pictures), error);
}

std::shared_ptr<const Content> Content::fromTexts(const std::string& adsJson, const std::string& promotionsJson,
                                                  Folders pictures, std::string& error) {
    auto content = std::make_shared<Content>();
    content->pictures_ = std::move(pictures);
    // Every member is checked for its type before it is read, so jsoncpp has nothing to throw; the
    // catch is for what it may still throw (its allocations, its own checks).
    try {
        if (!buildAds(adsJson, content->adsReply_, error) || !content->buildPromotions(promotionsJson, error))
            return nullptr;
    } catch (const std::exception& e) {
        error = std::string("cannot read the content: ") + e.what();
        return nullptr;
    }
    return content;
}

bool Content::buildAds(const std::string& text, std::string& reply, std::string& error) {
    Json::Value ads;
    if (!parseJsonArray(text, "ads.json", ads, error)) return false;
    Json::Value adsOut(Json::arrayValue);
    for (const auto& entry : ads) {
        if (!entry.isObject()) {
            error = "ads.json: every element must be an object";
            return false;
        }
        Json::Value o(Json::objectValue);
        for (const char* key : adKeys) {
            std::string value;
            if (!optionalText(entry, key, value)) {
                error = std::string("ads.json: \"") + key + "\" must be a text";
                return false;
            }
            if (entry.isMember(key) && !entry[key].isNull()) o[key] = value;
        }
        adsOut.append(o);
    }
    reply = compact(adsOut);
    return true;
}

bool Content::buildPromotions(const std::string& text, std::string& error) {
    Json::Value promos;
    if (!parseJsonArray(text, "promotions.json", promos, error)) return false;
    Json::Value promosOut(Json::arrayValue);
    for (const auto& entry : promos) {
        std::string img, link, des;
        if (!entry.isObject() || !entry.isMember("img") || !entry["img"].isString()) {
            error = "promotions.json: every element must be an object with an \"img\" text";
            return false;
        }
        img = entry["img"].asString();
        if (!optionalText(entry, "link_qc", link) || !optionalText(entry, "des", des)) {
            error = "promotions.json: \"link_qc\" and \"des\" must be texts";
            return false;
        }
        const Picture* hd = picture("hd", img);
        if (!hd || !picture("sd", img)) {
            error = "promotions.json: picture " + img + " is not in both hd/ and sd/";
            return false;
        }
        Json::Value o(Json::objectValue);
        o["img"] = img;
        o["link_qc"] = link;
        o["des"] = des;
        o["md5"] = md5Hex(hd->bytes);
        promosOut.append(o);
    }
    promotionsReply_ = compact(promosOut);
    return true;
}

}  // namespace nubo::gateway
