// The remote configuration: at most once a day, an invisible layer on the home scene fetches the
// ad-network ids (handed to the host's ads layer) and the promotion manifest with its pictures (stored
// through PromoSystem: the records in "saveQC.plist", the pictures in the writable directory).
//
// Main thread only; one manifest or picture request at a time, the ad-network request beside them.
// Replies are outside input:
// - a manifest or ad-network reply that is not an array of objects with string members of bounded
//   length (at most kMaxEntries entries) counts as a body that does not parse: nothing is stored;
// - a manifest "img" that is not a picture name (PromoSystem::isPictureName), or that names a file
//   already there which the game did not download, is logged and skipped: never fetched, written or
//   recorded; the name is percent-encoded in the picture's address;
// - a picture is written atomically (the old file or the whole new one, never half of one) and only
//   when its body is at most kMaxPictureBytes.
// A reply that arrives after the layer left the stage or was destroyed is dropped: an update cut short
// leaves the once-a-day mark as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/HttpResponse.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "online/PromoObject.h"

namespace engine {
class HttpClient;
}

namespace nubo {

class PromoSystem;

class OTFLayer : public engine::Layer {
public:
    static constexpr int64_t kSecondsBetweenUpdates = 86'400;
    static constexpr size_t kMaxEntries = 100;
    static constexpr size_t kMaxPictureBytes = 2 * 1024 * 1024;
    // The ad-network keys, in the order they are read and handed to the host.
    static constexpr const char* kAdKeys[] = {
        "startapp_devID", "startapp_appID",       "admob_bannerID",           "admob_interstitialID",
        "vserv_bannerID", "vserv_interstitialID", "smaato_pubID",             "smaato_adspace",
        "fb_banner_ads_id", "fb_full_ads_id",     "chartboost_app_id",        "chartboost_app_signature",
        "campaign",
    };

    struct Download {
        std::string address;   // the picture's address on the gateway
        std::string fileName;  // the plain file name it is written under
    };

    // A scene node holding a new layer made from the two names and initialised (the home scene adds it
    // as a child), over the engine's HTTP client and the game's promotion records.
    static engine::RefPtr<engine::Scene> scene(const std::string& gameName, const std::string& publisherName);
    // A layer over the given client and records, initialised.
    static engine::RefPtr<OTFLayer> create(const std::string& gameName, const std::string& publisherName,
                                           engine::HttpClient& http, PromoSystem& promo);

    void onExit() override;

    void updateOTFContent();
    void loadAdsNetwork();
    void startHttpGET(const std::string& address);
    void onRequestCompleted(const engine::HttpResponse& response);
    void onRequestCompletedAds(const engine::HttpResponse& response);
    void handleConfigDownLoad(const engine::HttpResponse& response);
    void handleResourceFile(const engine::HttpResponse& response);
    void otfTick(float dt);

    bool isUpdating() const { return updating; }
    int getFetchedCount() const { return fetchedCount; }
    int getSkippedCount() const { return skippedCount; }

private:
    OTFLayer(const std::string& gameName, const std::string& publisherName, engine::HttpClient& http,
             PromoSystem& promo);
    void init();
    // Sends a GET whose reply reaches this layer only while it is alive and on the stage.
    void send(const std::string& address, void (OTFLayer::*handler)(const engine::HttpResponse&));
    // The manifest as entries and downloads; false when it is not of the manifest's form.
    bool readManifest(const std::string& body, std::string& errors);
    void finish();

    engine::HttpClient& http_;
    PromoSystem& promo_;
    std::string gameName_;
    std::string appName_;
    std::string urlAds_;
    std::string urlQc_;
    std::string hostImg_;

    bool updating = false;
    bool requestInFlight = false;
    bool ended_ = false;  // left the stage: replies are dropped
    std::vector<Download> downloadQueue;
    Download currentDownload;
    std::vector<engine::RefPtr<PromoObject>> entries;
    int fetchedCount = 0;
    int skippedCount = 0;
};

}  // namespace nubo
