// The daily gift: the server-time check, the key-value records and the gift dialog.
#include "shell/DailyReward.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "host/GameSettings.h"

namespace nubo {

namespace {

// A body is outside input: only its start goes to the log.
constexpr size_t kLoggedBodyChars = 120;

// The one shared instance sits in a static local, built on first use. It is returned by reference
// so that system() can fill the slot and resetSystem() can empty it.
engine::RefPtr<DailyReward>& gameInstance() {
    static engine::RefPtr<DailyReward> instance;
    return instance;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The first call also sends the server-time request; later calls return the same object and ask
// nothing. The caller gets a borrowed pointer and must not keep it past resetSystem().
DailyReward* DailyReward::system() {
    auto& instance = gameInstance();
    if (!instance) {
        instance = engine::makeRef<DailyReward>(engine::UserDefault::getInstance(), engine::HttpClient::getInstance());
        instance->initDailySystem();
    }
    return instance.get();
}

void DailyReward::resetSystem() { gameInstance().reset(); }

DailyReward::DailyReward(engine::UserDefault& store, engine::HttpClient& http) : store_(store), http_(http) {}

void DailyReward::initDailySystem() {
    popup_.reset();
    gift_ = 0;
    getCurrentTime();
}

void DailyReward::getCurrentTime() {
    state_ = State::Waiting;
    engine::RefPtr<DailyReward> self(this);  // the reply may come after the game dropped its instance
    http_.get(GameSettings::GATEWAY_BASE() + kRequestPath, "DailyReward",
              [self](const engine::HttpResponse& response) { self->onRequestCompleted(response); });
}

std::optional<int64_t> DailyReward::parseServerTime(const std::string& body) {
    size_t begin = 0;
    size_t end = body.size();
    while (begin < end && isBlank(body[begin])) ++begin;
    while (end > begin && isBlank(body[end - 1])) --end;
    // An empty or all-blank body ends here too. Refusing long input before the loop keeps the sum
    // within ten digits, so value cannot overflow.
    if (begin == end || end - begin > 10) return std::nullopt;  // INT_MAX has 10 digits
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        // The cast matters: isdigit is undefined for a negative char. A sign, a decimal point, an
        // inner space or an error page's text is refused here.
        if (!std::isdigit(static_cast<unsigned char>(body[i]))) return std::nullopt;
        value = value * 10 + (body[i] - '0');
    }
    // Ten digits can still be too many: 9999999999 passes the length check and stops here.
    // grantGift relies on this when it casts the time to int.
    if (value > INT_MAX) return std::nullopt;
    return value;
}

// A difference exactly equal to the interval counts as due. If the stored time is later than now,
// the difference is negative and no gift is given.
bool DailyReward::isGiftDue(int64_t now, int64_t lastGiftTime) { return now - lastGiftTime >= kSecondsBetweenGifts; }

void DailyReward::onRequestCompleted(const engine::HttpResponse& response) {
    engine::log("DailyReward::onRequestCompleted data %s", response.body.substr(0, kLoggedBodyChars).c_str());
    // Set before the checks, so that each early return below leaves the state at Done; only a
    // granted gift moves it on to Showing.
    state_ = State::Done;
    if (!response.succeed) return;
    std::optional<int64_t> now = parseServerTime(response.body);
    if (!now) {
        engine::log("DailyReward: the server time is not a number; no gift");
        return;
    }
    if (!isGiftDue(*now, store_.getIntegerForKey(kTimeKey, 0))) return;
    if (!grantGift(*now)) return;
    showGiftDialog();
}

bool DailyReward::grantGift(int64_t now) {
    // Without a scene nobody could close the dialog and collect the gems: keep the day for later.
    if (!engine::Director::getInstance().getRunningScene()) {
        engine::log("DailyReward: no running scene to show the gift on; the gift waits for the next start");
        return false;
    }
    // The remainder is 0, 1 or 2, so the gift is 1 to 3.
    gift_ = static_cast<int>(lrand48() % 3) + 1;
    store_.setIntegerForKey(kTimeKey, static_cast<int>(now));
    // The time and the new total are both written before the single flush. If the flush fails,
    // that is only logged and the gift still goes ahead.
    store_.setIntegerForKey(kGiftTotalKey, store_.getIntegerForKey(kGiftTotalKey, 0) + gift_);
    if (!store_.flush()) engine::log("DailyReward: the gift time could not be saved");
    return true;
}

void DailyReward::showGiftDialog() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return;
    state_ = State::Showing;
}

void DailyReward::closeGiftDialog(engine::Ref* /*sender*/) {
    state_ = State::Done;
    // The amount goes out as the notification's value; grantGift has only added it to the stored
    // total.
    engine::NotificationCenter::getInstance().postNotification(kNotification, engine::Value(gift_));
}

}  // namespace nubo
