// Score pushes and top-list downloads.
#include "online/HighScoreSystem.h"

#include <algorithm>
#include <climits>

#include <json/value.h>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "online/AccountSystem.h"
#include "online/GatewayApi.h"
#include "online/GatewayReply.h"
#include "store/UserData.h"

namespace nubo {

namespace {

// Sends score pushes and list requests through the HTTP client and hands parsed lists to the
// registered listeners. A counter of unfinished pushes, including those still waiting for an
// account, holds list requests back; when it reaches zero the waiting modes are sent. The mode
// travels as the request's tag and is read back from the reply. Callbacks hold a reference to the
// system, so it outlives a reset until they have run.
engine::RefPtr<HighScoreSystem>& gameInstance() {
    static engine::RefPtr<HighScoreSystem> instance;
    return instance;
}

// A text that fits an int: no more digits than INT_MAX has.
constexpr size_t kMaxDigits = 10;

}  // namespace

HighScoreSystem* HighScoreSystem::system() {
    auto& instance = gameInstance();
    if (!instance) instance = engine::makeRef<HighScoreSystem>(engine::HttpClient::getInstance(),
                                                        engine::RefPtr<AccountSystem>(AccountSystem::system()));
    return instance.get();
}

void HighScoreSystem::resetSystem() { gameInstance().reset(); }

HighScoreSystem::HighScoreSystem(engine::HttpClient& http, engine::RefPtr<AccountSystem> account)
    : http_(http), account_(std::move(account)) {}

void HighScoreSystem::pushHighscore(int playMode) {
    // pushHighScore builds the gameID from this field, so it has to be set before the call below.
    mode = playMode;
    const int best = UserData::getHighScore(playMode);
    std::optional<std::string> name = account_->getAccount();
    if (name) {
        pushHighScore(*name, best);
        return;
    }
    if (!account_->isBusy()) return;  // no account could be asked for: nothing to wait for
    // The account is on its way: push once it is stored (a failed creation pushes nothing).
    ++writesOnTheirWay_;
    engine::RefPtr<HighScoreSystem> self(this);
    account_->whenSettled([self, playMode] {
        // The nested push raises the counter before writeDone lowers it: 1, 2, then 1 until the
        // reply. It does not touch zero in between, so no waiting list goes out ahead of the push.
        if (self->account_->getToken()) self->pushHighscore(playMode);
        self->writeDone();
    });
}

void HighScoreSystem::pushHighScore(const std::string& username, int score) {
    std::string token = account_->getToken().value_or("");
    std::string url = GatewayApi::url(GatewayApi::highScoreSet(GatewayApi::gameId(mode), username, score, token));
    GatewayApi::wipe(token);
    // Raised before the request goes out, so that a reply finds its own push counted.
    ++writesOnTheirWay_;
    engine::RefPtr<HighScoreSystem> self(this);
    // Failure and success count alike as an answer, so a failed push does not hold the lists back.
    http_.get(url, "", [self](const engine::HttpResponse&) { self->writeDone(); });
    GatewayApi::wipe(url);
}

void HighScoreSystem::writeDone() {
    if (--writesOnTheirWay_ > 0) return;
    // The queue is emptied by a swap before sending, so a list queued again during the loop lands
    // in the member and leaves the vector being walked alone.
    std::vector<int> waiting;
    waiting.swap(listsWaiting_);
    for (int playMode : waiting) sendList(playMode);
}

void HighScoreSystem::getHighScore(int playMode) {
    if (writesOnTheirWay_ == 0) {
        sendList(playMode);
        return;
    }
    // A mode asked for twice while waiting is sent once.
    if (std::find(listsWaiting_.begin(), listsWaiting_.end(), playMode) == listsWaiting_.end())
        listsWaiting_.push_back(playMode);
}

std::string HighScoreSystem::listGameId(int playMode) {
    if (playMode == kDailyList) return GatewayApi::dailyGameId(GatewayApi::dayOf(engine::TimeSource::now()));
    return GatewayApi::gameId(playMode);
}

void HighScoreSystem::sendList(int playMode) {
    engine::RefPtr<HighScoreSystem> self(this);
    // The gameID is worked out here, at sending: a daily list that waited past the change of day
    // asks for the new day. The tag carries the mode to onResponse.
    http_.get(GatewayApi::url(GatewayApi::highScoreGet(listGameId(playMode))), std::to_string(playMode),
              [self](const engine::HttpResponse& response) { self->onResponse(response); });
}

void HighScoreSystem::addListener(HighScoreListener* listener) { listeners.push_back(listener); }

void HighScoreSystem::removeListener(HighScoreListener* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

void HighScoreSystem::onReceiveData(int status, int playMode, ScoreData** rows, int count) {
    // A listener may leave during the call (a board closed from its own delivery): walk a copy and skip
    // whoever is no longer registered.
    const std::vector<HighScoreListener*> snapshot = listeners;
    for (HighScoreListener* listener : snapshot) {
        // The pointer is compared with the list before it is used, because a listener that has
        // left may already be destroyed.
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) continue;
        listener->onReceiveData(status, playMode, rows, count);
    }
}

bool HighScoreSystem::leadingInteger(const std::string& text, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Ten digits reach at most 9,999,999,999, which a long long holds, so the sum cannot
        // overflow before the range test. Leading zeros count as digits too.
        if (++digits > kMaxDigits) return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    // "2147483648" has ten digits but is refused here, while "-2147483648" passes. "12abc" gives
    // 12. On false, value keeps what it had.
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

bool HighScoreSystem::parseRows(const std::string& body, std::vector<ScoreData>& rows) {
    rows.clear();
    Json::Value root;
    if (!GatewayReply::parse(body, root) || !root.isArray()) return false;
    // Reading stops after 100 rows, so later elements are not even checked.
    for (Json::ArrayIndex i = 0; i < root.size() && rows.size() < static_cast<size_t>(kMaxRows); ++i) {
        const Json::Value& element = root[i];
        std::optional<std::string> score = GatewayReply::text(element, "hs_score", "0", GatewayReply::kMaxNameBytes);
        std::optional<std::string> name = GatewayReply::text(element, "hs_username", "", GatewayReply::kMaxNameBytes);
        ScoreData row;
        // One bad element rejects the whole list. A score sent as a JSON number is bad, since text
        // takes strings; a missing one counts as "0".
        if (!score || !name || !leadingInteger(*score, row.score)) {
            rows.clear();
            return false;
        }
        row.rank = static_cast<int>(i) + 1;
        row.name = *name;
        rows.push_back(std::move(row));
    }
    return true;
}

void HighScoreSystem::onResponse(const engine::HttpResponse& response) {
    int playMode = 0;
    // Undoes the std::to_string of sendList; the mode tells listeners which list this is.
    leadingInteger(response.tag, playMode);
    if (!response.succeed) {
        onReceiveData(-1, playMode, nullptr, -1);
        return;
    }
    std::vector<ScoreData> rows;
    if (!parseRows(response.body, rows)) engine::log("high score list of mode %d is not a list of scores", playMode);
    std::vector<ScoreData*> pointers;
    pointers.reserve(rows.size());
    for (ScoreData& row : rows) pointers.push_back(&row);
    // Status 1 means the request succeeded: an unreadable body also arrives with it, as count 0.
    // The pointers lead into the local rows, which end with this function.
    onReceiveData(1, playMode, pointers.data(), static_cast<int>(pointers.size()));
}

}  // namespace nubo
