// What a desktop player gets in place of the phone's host layer:
// - no banner (its height is 0, so the board has the whole window) and no interstitials;
// - rewarded videos and the login form through presenters: the game's host shows a countdown card and
//   an in-game form (VideoCardPresenter, LoginFormPresenter); without a video presenter no video is ever
//   available, without a login presenter the login call is only logged;
// - store, rating, social, promotion and other-network pages open in the default browser: xdg-open with
//   the address as its one argument, no shell, and only for addresses WebLink accepts;
// - the leaderboards open the game's own online high score board, through the opener the game registers
//   (setLeaderboardOpener: the host knows no scenes); without one they are only logged;
// - achievements, leaderboards, scores, shares and analytics are logged and kept in the ServicesLog.
// A call it has no desktop form for does nothing (queries give false or 0).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HostBridge.h"
#include "host/LoginPresenter.h"
#include "host/ServicesLog.h"
#include "host/VideoPresenter.h"

namespace nubo {

class DesktopHost : public HostBridge {
public:
    // Starts a program from an argument vector; false when it could not.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // The game's desktop host: starts programs for real, through a ProcessLauncher, and shows videos and
    // the login form on the screen.
    DesktopHost();
    // Starts programs through `launcher` (tests look at the argument vector instead); no presenters until
    // they are set.
    explicit DesktopHost(Launcher launcher);

    void callVoid(const HostCall& call) override;
    bool callBool(const HostCall& call) override;
    int callInt(const HostCall& call) override;

    // Replaces how programs are started (a headless run starts none: linkLogger).
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // A launcher that starts nothing and logs the link it was handed instead, for runs without a
    // screen: a headless game never starts another program.
    static Launcher linkLogger();

    void setVideoPresenter(std::shared_ptr<VideoPresenter> presenter) { videoPresenter_ = std::move(presenter); }
    void setLoginPresenter(std::shared_ptr<LoginPresenter> presenter) { loginPresenter_ = std::move(presenter); }

    // What "showAllLeatherBoard" opens on every desktop host (the game registers its high score board at
    // launch); an empty function removes it.
    using LeaderboardOpener = std::function<void()>;
    static void setLeaderboardOpener(LeaderboardOpener opener);

    // Runs {"xdg-open", url} when WebLink accepts the address; false (logged) otherwise.
    bool openInBrowser(const std::string& url);

private:
    // Logs a game-services or analytics call and keeps it in the services log.
    void record(const std::string& text);
    void showLogin();
    void showLeaderboards();
    bool isVideoReady();
    bool playVideo();
    void notFound(const HostCall& call, const char* why);

    Launcher launcher_;
    ServicesLog servicesLog_;
    std::shared_ptr<VideoPresenter> videoPresenter_;
    std::shared_ptr<LoginPresenter> loginPresenter_;
};

}  // namespace nubo
