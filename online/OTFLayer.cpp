// The once-a-day refresh of ad-network ids, promotion records and their pictures.
#include "online/OTFLayer.h"

#include <json/value.h>
#include <sys/stat.h>

#include <string_view>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "host/HostBridge.h"
#include "host/HostCalls.h"
#include "host/WebLink.h"
#include "online/GatewayApi.h"
#include "online/GatewayReply.h"
#include "online/PromoSystem.h"

namespace nubo {

namespace {

// Runs one update when the layer is created, provided the last one is a day old. The manifest
// request fills a download queue and a list of entries; a scheduled tick then fetches one picture
// at a time and, once the queue is empty, stores the entries and the time mark through
// PromoSystem. The ad-network request runs independently and passes its values to the host.
// Requests go out through send, which drops replies for a layer that has left the stage or been
// destroyed.
constexpr const char* kTickKey = "OTFLayer.tick";
constexpr size_t kLoggedBodyChars = 200;

// A text member of a manifest or ad-network object: a string of bounded length ("" when absent).
bool readText(const Json::Value& object, const char* key, const char* fallback, size_t maxBytes, std::string& out) {
    std::optional<std::string> text = GatewayReply::text(object, key, fallback, maxBytes);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

std::string printable(const std::string& text) { return engine::escapeForLog(text, kLoggedBodyChars); }

// Anything at all under that name, a link included (never followed).
bool entryExists(const std::string& path) {
    struct stat st {};
    // A link whose target is missing counts as present too.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

engine::RefPtr<engine::Scene> OTFLayer::scene(const std::string& gameName, const std::string& publisherName) {
    auto holder = engine::Scene::create();
    holder->addChild(create(gameName, publisherName, engine::HttpClient::getInstance(), *PromoSystem::system()));
    return holder;
}

engine::RefPtr<OTFLayer> OTFLayer::create(const std::string& gameName, const std::string& publisherName,
                                          engine::HttpClient& http, PromoSystem& promo) {
    engine::RefPtr<OTFLayer> layer(new OTFLayer(gameName, publisherName, http, promo));
    // Runs after the constructor, when a RefPtr already holds the layer, because init may start
    // requests that keep a weak reference to it.
    layer->init();
    return layer;
}

OTFLayer::OTFLayer(const std::string& gameName, const std::string& publisherName, engine::HttpClient& http,
                   PromoSystem& promo)
    : http_(http), promo_(promo), gameName_(gameName), appName_(gameName + "_android") {
    urlAds_ = GatewayApi::url(GatewayApi::adsGet(appName_));
    urlQc_ = GatewayApi::url(GatewayApi::promotionsGet(gameName_, "android", publisherName));
    // Built with an empty picture name, as a prefix to which readManifest appends the encoded
    // name.
    hostImg_ = GatewayApi::url(GatewayApi::picture(
        GatewayApi::pictureFolder(engine::Director::getInstance().getContentScaleFactor()), ""));
}

void OTFLayer::init() {
    const int64_t last = promo_.getLastTimeUpdate();
    // With a mark of 1,000,000, the time 1,086,399 returns here and 1,086,400 starts an update.
    // When it returns, neither the tick nor any request is started.
    if (PromoSystem::getCurrentTime() - last < kSecondsBetweenUpdates) return;
    schedule([this](float dt) { otfTick(dt); }, 0.0f, kTickKey);
    updateOTFContent();
    loadAdsNetwork();
}

void OTFLayer::onExit() {
    ended_ = true;
    updating = false;
    engine::Layer::onExit();
}

void OTFLayer::send(const std::string& address, void (OTFLayer::*handler)(const engine::HttpResponse&)) {
    engine::WeakRef<OTFLayer> self(this);
    // The address is also the tag, by which onRequestCompleted tells the manifest from a picture.
    http_.get(address, address, [self, handler](const engine::HttpResponse& response) {
        OTFLayer* layer = self.get();
        if (!layer || layer->ended_) return;  // the home scene has gone: nobody to finish the work for
        (layer->*handler)(response);
    });
}

void OTFLayer::updateOTFContent() {
    engine::logDebug("Starting OTF update...");
    fetchedCount = 0;
    skippedCount = 0;
    updating = true;
    startHttpGET(urlQc_);
}

void OTFLayer::startHttpGET(const std::string& address) {
    // Set before sending, so that it cannot overwrite the reset made by a reply; while it is true,
    // otfTick waits.
    requestInFlight = true;
    engine::logDebug("Fetching %s...", engine::urlForLog(address).c_str());
    send(address, &OTFLayer::onRequestCompleted);
}

void OTFLayer::onRequestCompleted(const engine::HttpResponse& response) {
    if (response.tag == urlQc_)
        handleConfigDownLoad(response);
    else
        handleResourceFile(response);
    // Cleared whatever the outcome, so a failed picture does not stop the queue: the next tick
    // goes on to the following one.
    requestInFlight = false;
}

bool OTFLayer::readManifest(const std::string& body, std::string& errors) {
    Json::Value root;
    if (!GatewayReply::parse(body, root, &errors)) return false;
    if (!root.isArray() || root.size() > kMaxEntries) {
        errors = "not an array of at most " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    // Records are collected here first and the members are touched after every element has been
    // read, so a bad last element leaves no half-filled queue.
    std::vector<engine::RefPtr<PromoObject>> records;
    for (const Json::Value& element : root) {
        auto record = PromoObject::create();
        if (!readText(element, "img", "", GatewayReply::kMaxNameBytes, record->promoImg) ||
            !readText(element, "link_qc", "", GatewayReply::kMaxTextBytes, record->promoLink) ||
            !readText(element, "des", "", GatewayReply::kMaxTextBytes, record->des) ||
            !readText(element, "md5", "", GatewayReply::kMaxTextBytes, record->md5)) {
            errors = "an entry is not an object of bounded strings";
            return false;
        }
        records.push_back(record);
    }
    engine::logDebug("Manifest contains %d entries.", static_cast<int>(records.size()));
    const std::string dir = engine::FileUtils::getInstance().getWritablePath();
    for (auto& record : records) {
        if (!PromoSystem::isPictureName(record->promoImg)) {
            engine::log("promotion picture skipped: \"%s\" is not a picture name", printable(record->promoImg).c_str());
            continue;
        }
        if (entryExists(dir + record->promoImg)) {
            if (!promo_.isDownloaded(record->promoImg)) {
                // A file of the folder the game did not write: never recorded, overwritten or deleted.
                engine::log("promotion picture skipped: \"%s\" is a file the game did not download",
                            printable(record->promoImg).c_str());
                continue;
            }
            engine::logDebug("da co ko load nua");
            // The picture is already here from an earlier update: nothing is queued, but the
            // record is still kept below.
            ++skippedCount;
        } else {
            // The encoded name goes into the address, the plain one is what the file is called on
            // disk.
            downloadQueue.push_back({hostImg_ + WebLink::percentEncode(record->promoImg), record->promoImg});
        }
        // Added before its picture has arrived. If the download fails, saveToWritePaths leaves the
        // record out, because the name is not among the downloaded ones.
        entries.push_back(record);
    }
    return true;
}

void OTFLayer::handleConfigDownLoad(const engine::HttpResponse& response) {
    if (!response.succeed) {
        // The HTTP client has warned once about a gateway it cannot reach.
        engine::logDebug("Could not download manifest file - is there an active internet connection available?");
        // Queue and entries are still empty, so the next tick calls finish, which then leaves the
        // time mark alone and lets a later layer try again.
        return;
    }
    std::string errors;
    if (!readManifest(response.body, errors)) {
        engine::log("Failed to parse manifest : %s", printable(errors).c_str());
        downloadQueue.clear();
        // Empty entries make finish keep the earlier records and the old time mark.
        entries.clear();
        return;
    }
    engine::logDebug("Found %lu files needing update.", static_cast<unsigned long>(downloadQueue.size()));
}

void OTFLayer::otfTick(float) {
    // Each idle tick takes one step. With two pictures queued, one tick requests the first, a tick
    // after its reply requests the second, and a tick after that reply finishes.
    if (!updating || requestInFlight) return;
    if (downloadQueue.empty()) {
        finish();
        return;
    }
    // Copied out before the erase, since handleResourceFile needs the file name when the reply
    // comes.
    currentDownload = downloadQueue.front();
    downloadQueue.erase(downloadQueue.begin());
    startHttpGET(currentDownload.address);
}

void OTFLayer::finish() {
    engine::logDebug("Fetched %d files, skipped %d files.", fetchedCount, skippedCount);
    engine::logDebug("OTF update finished - tap the screen to continue.");
    updating = false;
    unschedule(kTickKey);
    // A failed, malformed or empty manifest, or one whose entries were all skipped, ends here with
    // the stored records unchanged.
    if (entries.empty()) return;
    // Failed pictures do not hold the mark back; their records get another chance with the next
    // day's manifest.
    promo_.saveLastTimeUpdate(PromoSystem::getCurrentTime());
    promo_.saveToWritePaths(entries, PromoSystem::kFileName);
}

void OTFLayer::handleResourceFile(const engine::HttpResponse& response) {
    if (!response.succeed) return;
    engine::logDebug("img %s", engine::urlForLog(response.tag).c_str());
    const std::string& name = currentDownload.fileName;
    engine::logDebug("name %s", name.c_str());
    // A body of exactly 2,097,152 bytes is still accepted.
    if (response.body.size() > kMaxPictureBytes) {
        engine::log("promotion picture %s skipped: larger than %lu bytes", name.c_str(),
                    static_cast<unsigned long>(kMaxPictureBytes));
        return;
    }
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
    // Asked again although readManifest has checked it: a file may have appeared under this name
    // while the request was on its way.
    if (entryExists(path) && !promo_.isDownloaded(name)) {
        engine::log("promotion picture %s skipped: a file the game did not download is there", name.c_str());
        return;
    }
    if (!engine::FileUtils::writeFileAtomically(path, response.body.data(), response.body.size())) {
        engine::log("Could not open file for writing: %s", name.c_str());
        return;
    }
    // Noted after the write succeeded, because this list later decides which files may be
    // overwritten or deleted and which records are kept.
    promo_.noteDownloaded(name);
    ++fetchedCount;
}

void OTFLayer::loadAdsNetwork() {
    engine::logDebug("Starting ads network update...");
    engine::logDebug("Fetching %s...", engine::urlForLog(urlAds_).c_str());
    // Leaves requestInFlight alone, so the manifest and the pictures do not wait for this reply.
    send(urlAds_, &OTFLayer::onRequestCompletedAds);
}

void OTFLayer::onRequestCompletedAds(const engine::HttpResponse& response) {
    engine::logDebug(" response ads net work %s", printable(response.body).c_str());
    if (!response.succeed) {
        engine::logDebug("Could not download ads net work file - is there an active internet connection available?");
        return;
    }
    Json::Value root;
    std::string errors;
    bool ok = GatewayReply::parse(response.body, root, &errors);
    // Every object is read before any id goes out: a malformed reply changes nothing.
    std::vector<std::vector<std::string>> objects;
    if (ok && (!root.isArray() || root.size() > kMaxEntries)) {
        ok = false;
        errors = "not an array of at most " + std::to_string(kMaxEntries) + " objects";
    }
    // The test of ok ends the loop after a bad object. The break below leaves just the key loop,
    // so a partial list may still be appended, but the function returns before using it.
    for (Json::ArrayIndex i = 0; ok && i < root.size(); ++i) {
        std::vector<std::string> values;
        for (const char* key : kAdKeys) {
            std::string value;
            // A missing "campaign" is sent as "1", the other missing keys as empty text.
            const char* fallback = std::string_view(key) == "campaign" ? "1" : "";
            if (!readText(root[i], key, fallback, GatewayReply::kMaxTextBytes, value)) {
                ok = false;
                errors = std::string("\"") + key + "\" is not a bounded string";
                break;
            }
            values.push_back(std::move(value));
        }
        objects.push_back(std::move(values));
    }
    if (!ok) {
        engine::log("Failed to ads net work : %s", printable(errors).c_str());
        return;
    }
    // Values sit in the order of kAdKeys, so index k pairs each with its key. Two objects make 26
    // calls, the second object's values after the first's.
    for (const auto& values : objects) {
        for (size_t k = 0; k < values.size(); ++k)
            HostBridge::current()->callVoid(HostCalls::resetAdsNetworkId(kAdKeys[k], values[k]));
    }
    engine::logDebug("update ads network succes");
}

}  // namespace nubo
