// The daily gift: once per process start it asks the web gateway for the server's time; when a full
// day has passed since the last gift it picks 1 to 3 gems, records the time and drops a gift dialog on
// the running scene. Closing the dialog posts "DAILY_SYSTEM_NOTI" with the gems (the play scene adds
// them to the balance).
//
// Main thread only. The reply arrives through the engine's HTTP client (which times requests out), so
// the check never waits for ever; a failed request or a reply that is not a plain number gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/HttpResponse.h"
#include "engine/Ref.h"

namespace engine {
class HttpClient;
class Node;
class UserDefault;
}  // namespace engine

namespace nubo {

class DailyReward : public engine::Ref {
public:
    enum class State {
        Idle,     // no check yet in this process
        Waiting,  // the server-time request is out, or a due gift waits for a settled scene
        Showing,  // the dialog is up and the running scene paused
        Done,     // no gift was due, the request failed, or the dialog was closed
    };

    static constexpr const char* kTimeKey = "DAILY_TIME_KEY";
    static constexpr const char* kGiftTotalKey = "DAILY_GIFT_HAVE_KEY";
    static constexpr const char* kNotification = "DAILY_SYSTEM_NOTI";
    static constexpr int64_t kSecondsBetweenGifts = 86'400;

    // The game's instance; the first call since the process started (or since resetSystem) runs
    // initDailySystem().
    static DailyReward* system();
    // Tests: the next system() behaves as in a new process.
    static void resetSystem();
    // Tests: system() gives this instance until resetSystem. It is not started: nothing is asked of
    // the gateway until the test calls initDailySystem or hands it a reply (onRequestCompleted).
    static void setSystem(engine::RefPtr<DailyReward> instance);

    // An instance over the given store and client (the game's are the engine's shared ones).
    DailyReward(engine::UserDefault& store, engine::HttpClient& http);

    // Forgets any dialog and gift, then asks for the server time.
    void initDailySystem();
    // Sends the request to GATEWAY_BASE; the reply goes to onRequestCompleted.
    void getCurrentTime();
    void onRequestCompleted(const engine::HttpResponse& response);
    // Builds the dialog for the current gift on the running scene.
    void showGiftDialog();
    // The dialog's close button: resumes the scene, removes the dialog, posts the gift.
    void closeGiftDialog(engine::Ref* sender);

    // The server time a reply body carries: whole seconds written in decimal digits only (blanks and
    // line ends around them are allowed) that fit the store's int; anything else is no time at all.
    static std::optional<int64_t> parseServerTime(const std::string& body);
    // A gift is due when at least a full day lies between the last gift and now.
    static bool isGiftDue(int64_t now, int64_t lastGiftTime);

    State getState() const { return state_; }
    int getGift() const { return gift_; }
    // The dialog's modal layer while it is shown.
    engine::Node* getPopup() const { return popup_.get(); }

private:
    // Picks the gift and records it with the server time, once a scene is settled to show it on.
    void giveWhenSceneSettles(int64_t now);
    void grantGift(int64_t now);

    engine::UserDefault& store_;
    engine::HttpClient& http_;
    State state_ = State::Idle;
    int gift_ = 0;                       // gems of the current gift; 0 before any
    engine::WeakRef<engine::Node> popup_;
    engine::WeakRef<engine::Node> pausedScene_;  // the scene paused under the dialog
};

}  // namespace nubo
