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

bool readJsonArray(const std::filesystem::path& p, Json::Value& out, std::string& error) {
    std::string text;
    if (!readFile(p, text)) {
        error = "cannot read " + p.filename().string();
        return false;
    }
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errs;
    if (!reader->parse(text.data(), text.data() + text.size(), &out, &errs) || !out.isArray()) {
        error = p.filename().string() + " is not a JSON array" + (errs.empty() ? "" : ": " + errs);
        return false;
    }
    return true;
}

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
    auto content = std::make_shared<Content>();
    fs::path root(dir);
    for (const char* folder : {"hd", "sd"}) {
        auto& into = content->pictures_[folder];
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root / folder, ec)) {
            std::string name = entry.path().filename().string();
            // Symbolic links and anything not a plain file stay unserved, so no request leaves the folder.
            if (!entry.is_regular_file() || entry.is_symlink() || !plainName(name)) continue;
            if (entry.file_size() > maxPictureBytes) continue;
            Picture pic;
            if (!readFile(entry.path(), pic.bytes)) continue;
            pic.contentType = contentTypeOf(name);
            into.emplace(name, std::move(pic));
        }
    }

    Json::Value ads;
    if (!readJsonArray(root / "ads.json", ads, error)) return nullptr;
    Json::Value adsOut(Json::arrayValue);
    for (const auto& entry : ads) {
        if (!entry.isObject()) {
            error = "ads.json: every element must be an object";
            return nullptr;
        }
        Json::Value o(Json::objectValue);
        for (const char* key : adKeys) {
            if (!entry.isMember(key)) continue;
            if (!entry[key].isString()) {
                error = std::string("ads.json: \"") + key + "\" must be a text";
                return nullptr;
            }
            o[key] = entry[key];
        }
        adsOut.append(o);
    }
    content->adsReply_ = compact(adsOut);

    Json::Value promos;
    if (!readJsonArray(root / "promotions.json", promos, error)) return nullptr;
    Json::Value promosOut(Json::arrayValue);
    for (const auto& entry : promos) {
        if (!entry.isObject() || !entry["img"].isString()) {
            error = "promotions.json: every element must be an object with an \"img\" text";
            return nullptr;
        }
        std::string img = entry["img"].asString();
        const Picture* hd = content->picture("hd", img);
        if (!hd || !content->picture("sd", img)) {
            error = "promotions.json: picture " + img + " is not in both hd/ and sd/";
            return nullptr;
        }
        Json::Value o(Json::objectValue);
        o["img"] = img;
        o["link_qc"] = entry.get("link_qc", "").asString();
        o["des"] = entry.get("des", "").asString();
        o["md5"] = md5Hex(hd->bytes);
        promosOut.append(o);
    }
    content->promotionsReply_ = compact(promosOut);
    return content;
}

}  // namespace nubo::gateway
