// The host calls with their signatures and arguments.
#include "host/HostCalls.h"

namespace nubo {

namespace {
// Builds descriptions of calls into the host and makes none of them itself: each function puts a
// class path, a method name, a JNI signature and the arguments into a HostCall and returns it. All
// of them go through make(), so a signature and its argument list stand side by side and have to
// be changed together. In a signature the part in parentheses lists the parameters in order and
// the part after it is the result: V none, Z boolean, I 32-bit integer, J 64-bit integer.
constexpr const char* kVoid = "()V";
constexpr const char* kTextVoid = "(Ljava/lang/String;)V";

// Nothing here compares args with the signature, so their number, order and kinds must be kept in
// step by hand. The empty default serves the methods whose parentheses are empty.
HostCall make(const char* classPath, const char* method, const char* signature, std::vector<HostArg> args = {}) {
    return HostCall{classPath, method, signature, std::move(args)};
}
}  // namespace

HostCall HostCalls::showAds(int32_t position) {
    return make(ADS_MANAGER, "showAds", "(I)V", {HostArg::integer(position)});
}
HostCall HostCalls::hideAds() { return make(ADS_MANAGER, "hideAds", kVoid); }
// JNI finds a method by its whole signature, result included, so the Z must stay even where the
// answer goes unused.
HostCall HostCalls::showInterstitials() { return make(ADS_MANAGER, "showInterstitials", "()Z"); }
HostCall HostCalls::getMaxHeightAdsBanner(int32_t units) {
    return make(ADS_MANAGER, "getMaxHeightAdsBanner", "(I)I", {HostArg::integer(units)});
}
HostCall HostCalls::resetAdsNetworkId(const std::string& key, const std::string& value) {
    return make(ADS_MANAGER, "resetAdsNetworkId", "(Ljava/lang/String;Ljava/lang/String;)V",
            {HostArg::text(key), HostArg::text(value)});
}

HostCall HostCalls::isVideoExist() { return make(VIDEO_ADS_MANAGER, "isVideoExist", "()Z"); }
HostCall HostCalls::showVideoAds() { return make(VIDEO_ADS_MANAGER, "showVideoAds", "()Z"); }
HostCall HostCalls::getVideoCampainOrvel() { return make(VIDEO_ADS_MANAGER, "getVideoCampainOrvel", "()I"); }

HostCall HostCalls::loginButton() { return make(BUTTON_BRIDGE, "loginButton", kVoid); }
HostCall HostCalls::rateButton() { return make(BUTTON_BRIDGE, "rateButton", kVoid); }
HostCall HostCalls::twitterButton() { return make(BUTTON_BRIDGE, "twitterButton", kVoid); }
HostCall HostCalls::downloadButton() { return make(BUTTON_BRIDGE, "downloadButton", kVoid); }
HostCall HostCalls::promoteClick(const std::string& link) {
    return make(BUTTON_BRIDGE, "promoteClick", kTextVoid, {HostArg::text(link)});
}

// The quoted method name is what gets looked up, so its spelling must match the host's letter for
// letter.
HostCall HostCalls::unlockAchiement(const std::string& achievementId) {
    return make(GOOGLE_PLAY_MANAGER, "unlockAchiement", kTextVoid, {HostArg::text(achievementId)});
}
HostCall HostCalls::showAllLeatherBoard() { return make(GOOGLE_PLAY_MANAGER, "showAllLeatherBoard", kVoid); }
// J needs the 64-bit longInteger argument; a score above 2147483647 would not fit an I.
HostCall HostCalls::submitScore(int64_t score, const std::string& leaderboardId) {
    return make(GOOGLE_PLAY_MANAGER, "submitScore", "(JLjava/lang/String;)V",
            {HostArg::longInteger(score), HostArg::text(leaderboardId)});
}

HostCall HostCalls::jniShare(const std::string& text) {
    return make(FACEBOOK_HELPER, "jniShare", kTextVoid, {HostArg::text(text)});
}
HostCall HostCalls::showFanpage(const std::string& pageId) {
    return make(FACEBOOK_HELPER, "showFanpage", kTextVoid, {HostArg::text(pageId)});
}

HostCall HostCalls::trackScreenName(const std::string& name) {
    return make(HOST_ACTIVITY, "trackScreenName", kTextVoid, {HostArg::text(name)});
}
HostCall HostCalls::sentEvent(const std::string& event, const std::string& action) {
    return make(HOST_ACTIVITY, "sentEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
            {HostArg::text(event), HostArg::text(action)});
}

}  // namespace nubo
