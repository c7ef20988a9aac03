// The desktop forms of the host calls.
#include "host/DesktopHost.h"

#include <utility>

#include "engine/Log.h"
#include "host/GameSettings.h"
#include "host/HostCalls.h"
#include "host/LoginFormPresenter.h"
#include "host/ProcessLauncher.h"
#include "host/VideoCardPresenter.h"
#include "host/WebLink.h"

namespace nubo {

namespace {

// Carries out the game's host calls on a desktop. Each call method looks for a row with the same
// class path, method and signature in its table, checks the arguments, then runs the row's lambda
// on this host; a call without a row is logged and gives nothing, false or 0. From there page
// links go through WebLink and then the launcher, service calls to the log and the services log,
// and videos and the login form to the presenters. The leaderboard opener is shared by every
// DesktopHost; launcher, presenters and services log belong to one.
constexpr size_t kLoggedLinkLength = 200;

// A call is routed by the class, method and signature of one of HostCalls' calls (built with dummy
// arguments); the arguments of a routed call have been checked against the signature.
template <class Result>
struct Route {
    // Only its class path, method and signature are compared; its arguments are the dummies it was
    // built with.
    HostCall shape;
    // Takes the host as a parameter and captures nothing, because one static table serves every
    // DesktopHost.
    std::function<Result(DesktopHost&, const HostCall&)> run;
};

// Leaves the arguments out, since those of a route's shape are dummies: showFanpage("") in the
// table must match a call with a real page id.
bool sameMethod(const HostCall& a, const HostCall& b) {
    return a.classPath == b.classPath && a.method == b.method && a.signature == b.signature;
}

// Outside text made safe for one log line.
std::string printable(const std::string& text) { return engine::escapeForLog(text, kLoggedLinkLength); }

// Made on first use, so the game can register its opener before there is any host.
DesktopHost::LeaderboardOpener& leaderboardSlot() {
    static DesktopHost::LeaderboardOpener opener;
    return opener;
}

}  // namespace

void DesktopHost::setLeaderboardOpener(LeaderboardOpener opener) { leaderboardSlot() = std::move(opener); }

DesktopHost::DesktopHost() {
    auto processes = std::make_shared<ProcessLauncher>();
    // The launcher shares ownership of the ProcessLauncher, so it lives as long as any copy of
    // this function does.
    launcher_ = [processes](const std::vector<std::string>& argv) { return processes->launch(argv); };
    videoPresenter_ = std::make_shared<VideoCardPresenter>();
    loginPresenter_ = std::make_shared<LoginFormPresenter>();
}

// Leaves both presenters null; the video and login methods below check for that.
DesktopHost::DesktopHost(Launcher launcher) : launcher_(std::move(launcher)) {}

DesktopHost::Launcher DesktopHost::linkLogger() {
    return [](const std::vector<std::string>& argv) {
        // The link is the last argument, as openInBrowser passes {"xdg-open", url}.
        engine::log("headless run: the link is not opened: %s", argv.empty() ? "" : printable(argv.back()).c_str());
        // Reports success, so openInBrowser does not log a failed launch as well.
        return true;
    };
}

void DesktopHost::callVoid(const HostCall& call) {
    using H = DesktopHost;
    using C = const HostCall&;
    // Built once, on the first call. Every lambda that reads c.args counts on the fits check below
    // having run first.
    static const std::vector<Route<void>> routes = {
        {HostCalls::showAds(0), [](H&, C) {}},  // no banner on the desktop
        {HostCalls::hideAds(), [](H&, C) {}},
        {HostCalls::resetAdsNetworkId("", ""), [](H&, C) {}},  // no ad networks either
        {HostCalls::loginButton(), [](H& h, C) { h.showLogin(); }},
        {HostCalls::rateButton(), [](H& h, C) { h.openInBrowser(GameSettings::STORE_PAGE_URL); }},
        {HostCalls::downloadButton(), [](H& h, C) { h.openInBrowser(GameSettings::MORE_GAMES_URL); }},
        {HostCalls::twitterButton(), [](H& h, C) { h.openInBrowser(GameSettings::OTHER_NETWORK_URL); }},
        {HostCalls::promoteClick(""), [](H& h, C c) { h.openInBrowser(c.args[0].asText()); }},
        {HostCalls::showFanpage(""),
         [](H& h, C c) {
             h.openInBrowser(GameSettings::SOCIAL_PAGE_URL_PREFIX + WebLink::percentEncode(c.args[0].asText()));
         }},
        {HostCalls::jniShare(""), [](H& h, C c) { h.record("share " + c.args[0].asText()); }},
        {HostCalls::unlockAchiement(""), [](H& h, C c) { h.record("achievement " + c.args[0].asText()); }},
        {HostCalls::showAllLeatherBoard(), [](H& h, C) { h.showLeaderboards(); }},
        {HostCalls::submitScore(0, ""),
         [](H& h, C c) { h.record("score " + c.args[0].toString() + " " + c.args[1].asText()); }},
        {HostCalls::trackScreenName(""), [](H& h, C c) { h.record("screen " + c.args[0].asText()); }},
        {HostCalls::sentEvent("", ""),
         [](H& h, C c) { h.record("event " + c.args[0].asText() + " / " + c.args[1].asText()); }},
    };
    for (const Route<void>& route : routes) {
        if (!sameMethod(route.shape, call)) continue;
        // Must come before run: the lambdas index args[0] and args[1] unchecked, so a submitScore
        // call with one argument would read past the end of the vector.
        if (!call.fits('V')) {
            notFound(call, "arguments do not fit");
            return;
        }
        route.run(*this, call);
        return;
    }
    notFound(call, "no desktop form");
}

bool DesktopHost::callBool(const HostCall& call) {
    using H = DesktopHost;
    using C = const HostCall&;
    // These rows answer at once: no interstitial is ever shown, and the video rows give what the
    // presenter says.
    static const std::vector<Route<bool>> routes = {
        {HostCalls::showInterstitials(), [](H&, C) { return false; }},
        {HostCalls::isVideoExist(), [](H& h, C) { return h.isVideoReady(); }},
        {HostCalls::showVideoAds(), [](H& h, C) { return h.playVideo(); }},
    };
    for (const Route<bool>& route : routes) {
        if (!sameMethod(route.shape, call)) continue;
        // The signature has to end in 'Z' here, so a void or int method cannot be answered as a
        // query.
        if (!call.fits('Z')) {
            notFound(call, "arguments do not fit");
            return false;
        }
        return route.run(*this, call);
    }
    notFound(call, "no desktop form");
    return false;
}

int DesktopHost::callInt(const HostCall& call) {
    using H = DesktopHost;
    using C = const HostCall&;
    static const std::vector<Route<int>> routes = {
        {HostCalls::getMaxHeightAdsBanner(0), [](H&, C) { return 0; }},  // the banner takes no room
        {HostCalls::getVideoCampainOrvel(), [](H&, C) { return 1; }},    // the only provider it has
    };
    for (const Route<int>& route : routes) {
        if (!sameMethod(route.shape, call)) continue;
        if (!call.fits('I')) {
            notFound(call, "arguments do not fit");
            return 0;
        }
        return route.run(*this, call);
    }
    notFound(call, "no desktop form");
    return 0;
}

bool DesktopHost::openInBrowser(const std::string& url) {
    std::string why;
    // Checked before the launcher sees the address, because promoteClick passes on a text that
    // comes with the call.
    if (!WebLink::isOpenable(url, &why)) {
        engine::log("desktop host: link refused (%s): %s", why.c_str(), printable(url).c_str());
        return false;
    }
    // An empty launcher counts as a failed start; calling an empty std::function would throw.
    if (!launcher_ || !launcher_({"xdg-open", url})) {
        engine::log("desktop host: could not open %s", printable(url).c_str());
        return false;
    }
    return true;
}

void DesktopHost::record(const std::string& text) {
    // Only the log line gets the escaped form; the services log below keeps the text as it was
    // passed.
    engine::logDebug("desktop host: %s", printable(text).c_str());
    servicesLog_.append(text);
}

void DesktopHost::showLogin() {
    if (loginPresenter_) {
        loginPresenter_->present();
        return;
    }
    engine::log("desktop host: login asked for, but there is no login form yet");
}

void DesktopHost::showLeaderboards() {
    // Recorded first, so the request is kept even when no opener is registered.
    record("leaderboards");
    // A copy: the board it opens may register another opener.
    if (LeaderboardOpener opener = leaderboardSlot()) opener();
}

// Without a presenter this is false, so the game is told there is no video.
bool DesktopHost::isVideoReady() { return videoPresenter_ && videoPresenter_->isReady(); }

bool DesktopHost::playVideo() {
    // Asks the presenter directly and does not rely on an earlier isVideoReady: a presenter that
    // declines gives false here too.
    if (videoPresenter_ && videoPresenter_->present()) return true;
    engine::log("desktop host: no video to show");
    return false;
}

void DesktopHost::notFound(const HostCall& call, const char* why) {
    engine::log("desktop host: %s %s ignored (%s)", call.name().c_str(), call.signature.c_str(), why);
}

}  // namespace nubo
