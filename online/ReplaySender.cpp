// The outbox of replays for the gateway's checked lists, and its sends.
#include "online/ReplaySender.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <json/value.h>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "online/GatewayApi.h"
#include "online/GatewayReply.h"
#include "protocol/GatewayNames.h"

namespace nubo {

namespace fs = std::filesystem;

namespace {

// Keeps unsent replays as files whose names carry the list, level and score, and posts them one at
// a time. A round starts in sendWaiting, and sendNext picks the first file neither held nor tried.
// Then send posts it, and onReply deletes, holds or reschedules before moving on. The folder is
// read afresh at each step, so it is the real queue, while held_ and tried_ only mark names to
// skip. The sending_ flag spans both a post and the wait for an account, which keeps two sends
// from overlapping.
constexpr const char* kRetryKey = "replay-retry";
constexpr const char* kSuffix = ".nrp";
constexpr size_t kMaxDigits = 9;  // keeps every number of a name inside an int

// Returned by reference, so that system() can fill the slot and resetSystem() can empty it.
engine::RefPtr<ReplaySender>& gameInstance() {
    static engine::RefPtr<ReplaySender> instance;
    return instance;
}

bool isListId(const std::string& id) {
    return gateway::names::isScoreGame(id) || gateway::names::isDailyGame(id);
}

// A decimal number of at most kMaxDigits digits, no sign.
std::optional<int> numberOf(const std::string& text) {
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    // Checked by hand because std::stoi alone would accept leading spaces, a sign, or trailing
    // text such as "12x".
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return std::stoi(text);
}

}  // namespace

ReplaySender* ReplaySender::system() {
    auto& instance = gameInstance();
    if (!instance) {
        instance = engine::makeRef<ReplaySender>(engine::HttpClient::getInstance(),
                                                 engine::RefPtr<AccountSystem>(AccountSystem::system()), "");
    }
    return instance.get();
}

void ReplaySender::resetSystem() {
    if (auto& instance = gameInstance()) {
        // The scheduled retry holds a strong reference to the sender. Left in place, it would keep
        // the old instance alive and later send from the same outbox as its successor.
        engine::Director::getInstance().getScheduler().unschedule(kRetryKey, instance.get());
        instance.reset();
    }
}

ReplaySender::ReplaySender(engine::HttpClient& http, engine::RefPtr<AccountSystem> account, std::string dataFolder)
    : http_(http), account_(std::move(account)), dataFolder_(std::move(dataFolder)) {}

std::string ReplaySender::folder() const {
    const std::string data = dataFolder_.empty() ? engine::FileUtils::getInstance().getWritablePath() : dataFolder_;
    return (fs::path(data) / kFolder).string();
}

bool ReplaySender::retryWaiting() const {
    return engine::Director::getInstance().getScheduler().isScheduled(kRetryKey, this);
}

std::optional<ReplaySender::Entry> ReplaySender::parseName(const std::string& name) {
    // The min keeps the unsigned subtraction from wrapping on names shorter than the suffix.
    const size_t suffix = name.size() - std::min(name.size(), std::string(kSuffix).size());
    if (name.size() <= std::string(kSuffix).size() || name.compare(suffix, std::string::npos, kSuffix) != 0) {
        return std::nullopt;
    }
    const std::string stem = name.substr(0, suffix);
    // Split from the right, so a list id may itself contain dots: "g.x.3.1200.nrp" has the stem
    // "g.x.3.1200", which divides into id "g.x", level 3 and score 1200. The id must still pass
    // isListId.
    const size_t scoreDot = stem.rfind('.');
    // A dot at position 0 is refused here because scoreDot - 1 below would wrap and make rfind
    // search the whole stem again.
    if (scoreDot == std::string::npos || scoreDot == 0) return std::nullopt;
    const size_t levelDot = stem.rfind('.', scoreDot - 1);
    if (levelDot == std::string::npos) return std::nullopt;
    Entry entry;
    entry.gameId = stem.substr(0, levelDot);
    std::optional<int> level = numberOf(stem.substr(levelDot + 1, scoreDot - levelDot - 1));
    std::optional<int> score = numberOf(stem.substr(scoreDot + 1));
    if (!isListId(entry.gameId) || !level || !score) return std::nullopt;
    entry.level = *level;
    entry.score = *score;
    return entry;
}

std::string ReplaySender::fileName(const Entry& entry) {
    return entry.gameId + "." + std::to_string(entry.level) + "." + std::to_string(entry.score) + kSuffix;
}

std::string ReplaySender::pathOf(const std::string& name) const { return (fs::path(folder()) / name).string(); }

std::vector<std::string> ReplaySender::waiting() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that does not exist yet gives an empty range instead of an
    // exception.
    for (const auto& item : fs::directory_iterator(folder(), ec)) {
        // Links are tested separately, since is_regular_file follows them and would accept a link
        // to a file elsewhere.
        if (item.is_symlink(ec) || !item.is_regular_file(ec)) continue;
        std::string name = item.path().filename().string();
        if (parseName(name)) names.push_back(std::move(name));
    }
    // Plain text order, not numeric: for one list, level 10 is sent before level 2.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReplaySender::queue(const std::string& gameId, int level, int score, const std::string& replayBytes) {
    const Entry entry{gameId, level, score};
    const std::string name = fileName(entry);
    // Parsing the name just built applies the same rules that waiting() uses, so a file is never
    // written that the sender would later overlook. It also turns away numbers of more than nine
    // digits.
    if (level < 0 || score < 0 || !parseName(name)) {
        engine::log("replays: no list \"%s\" of level %d and score %d to send a run to", gameId.c_str(), level, score);
        return false;
    }
    if (replayBytes.size() > kMaxBytes) {
        engine::log("replays: a run of %zu bytes is more than the gateway takes; not sent", replayBytes.size());
        return false;
    }
    // A newer run of the same list and level supersedes the one waiting.
    std::vector<std::string> names = waiting();
    for (const std::string& other : names) {
        std::optional<Entry> e = parseName(other);
        // A file of the very same name is left alone here, as the write below replaces it.
        if (other != name && e && e->gameId == gameId && e->level == level) {
            engine::FileUtils::removeFile(pathOf(other));
            held_.erase(other);
            // The erase invalidates the loop's iterators and the reference other, so the loop must
            // end right after it.
            names.erase(std::find(names.begin(), names.end(), other));
            break;
        }
    }
    // Overwriting a file of the same name adds none, so that is allowed even when the outbox is
    // full.
    if (names.size() >= kMaxWaiting && std::find(names.begin(), names.end(), name) == names.end()) {
        engine::log("replays: %zu runs already wait to be sent; the %s run of level %d is not", names.size(),
                    gameId.c_str(), level);
        return false;
    }
    if (!engine::FileUtils::createDirectories(folder()) || !engine::FileUtils::writeFileAtomically(pathOf(name), replayBytes)) {
        engine::log("replays: the %s run of level %d cannot be kept for sending", gameId.c_str(), level);
        return false;
    }
    // Marks left by an earlier run of the same name would make sendNext skip this one.
    held_.erase(name);
    tried_.erase(name);
    // If a send is under way, the sendNext after its reply finds the new file; if a retry is
    // scheduled, its round does.
    if (!sending_ && !retryWaiting()) sendWaiting();
    return true;
}

void ReplaySender::sendWaiting() {
    if (sending_ || retryWaiting()) return;
    // Starts a new round: files that met a failure before become eligible again, while held ones
    // stay out.
    tried_.clear();
    sendNext();
}

void ReplaySender::sendNext() {
    for (const std::string& name : waiting()) {
        if (held_.count(name) || tried_.count(name)) continue;
        std::optional<Entry> entry = parseName(name);
        // Set before the account is looked at, and left set while it is awaited, so a queue() call
        // in between starts no second send.
        sending_ = true;
        if (account_->getAccount()) return send(name, *entry);
        if (!account_->isBusy()) {  // no account could be asked for now
            sending_ = false;
            return scheduleRetry();
        }
        // The account is on its way (its creation just started, perhaps): send once it is stored.
        // Weak: the account holds its waiters, and the sender holds the account.
        engine::WeakRef<ReplaySender> weak(this);
        account_->whenSettled([weak] {
            engine::RefPtr<ReplaySender> self(weak.get());
            if (!self) return;
            self->sending_ = false;
            if (self->account_->getToken()) {
                self->sendNext();
            } else {
                self->scheduleRetry();  // offline: no account now, maybe later
            }
        });
        return;
    }
    sending_ = false;
}

void ReplaySender::send(const std::string& name, const Entry& entry) {
    // Marked before the outcome is known, so each step of a round moves on to another file.
    tried_.insert(name);
    engine::FileUtils::SavedFile file = engine::FileUtils::readSavedFile(pathOf(name), kMaxBytes);
    if (file.status != engine::FileUtils::ReadStatus::Ok) {
        engine::log("replays: %s cannot be read to send: %s", name.c_str(), file.reason.c_str());
        // An unreadable file stays on disk but is passed over, so it cannot block those behind it.
        held_.insert(name);
        return sendNext();
    }
    std::string username = account_->getAccount().value_or("");
    std::string token = account_->getToken().value_or("");
    std::string url = GatewayApi::url(GatewayApi::replaySet(entry.gameId, username, entry.score, token));
    GatewayApi::wipe(token);
    // A strong reference, unlike the account wait: it keeps the sender alive until the reply. The
    // file name travels as the tag and tells onReply which file was answered.
    engine::RefPtr<ReplaySender> self(this);
    http_.post(url, std::string(file.bytes.begin(), file.bytes.end()), kContentType, name,
               [self](const engine::HttpResponse& response) { self->onReply(response.tag, response); });
    GatewayApi::wipe(url);
}

ReplaySender::Outcome ReplaySender::outcomeOf(const engine::HttpResponse& response) {
    const long code = response.responseCode;
    if (response.succeed) {
        // A successful reply with an unreadable body or a failing status is no proof of
        // acceptance, so the file is kept.
        Json::Value reply;
        return GatewayReply::parse(response.body, reply) && GatewayReply::isSuccess(reply) ? Outcome::Taken
                                                                                           : Outcome::Hold;
    }
    if (code == 400 || code == 413) return Outcome::Refused;
    if (code == 0 || code >= 500) return Outcome::Retry;
    return Outcome::Hold;
}

void ReplaySender::onReply(const std::string& name, const engine::HttpResponse& response) {
    sending_ = false;
    const Outcome outcome = outcomeOf(response);
    switch (outcome) {
        case Outcome::Taken:
            engine::logDebug("replays: the gateway took %s to check", name.c_str());
            engine::FileUtils::removeFile(pathOf(name));
            retryDelay_ = kFirstRetrySeconds;
            break;
        case Outcome::Refused:
            engine::log("replays: the gateway refused %s (%ld); not sent again", name.c_str(), response.responseCode);
            engine::FileUtils::removeFile(pathOf(name));
            retryDelay_ = kFirstRetrySeconds;
            break;
        case Outcome::Hold:
            engine::log("replays: the gateway did not take %s (%ld); sent again at the next start", name.c_str(),
                        response.responseCode);
            // Held only in memory, which is why a new start tries the file again.
            held_.insert(name);
            retryDelay_ = kFirstRetrySeconds;
            break;
        case Outcome::Retry:
            // Ends the round without trying the other files, which would probably meet the same
            // outage.
            return scheduleRetry();
    }
    sendNext();
}

void ReplaySender::scheduleRetry() {
    const float delay = retryDelay_;
    scheduledWait_ = delay;
    // The waits run 5, 10, 20, 40, 80, 160, 320 and then 600 seconds, as 640 is capped.
    retryDelay_ = std::min(retryDelay_ * 2.0f, kLongestRetrySeconds);
    engine::logDebug("replays: sending again in %.0f s", delay);
    engine::RefPtr<ReplaySender> self(this);
    engine::Director::getInstance().getScheduler().schedule(
        [self](float) {
            // Unscheduled first, so that this send is not taken for the wait still being on.
            engine::RefPtr<ReplaySender> keep = self;
            // Unscheduling can destroy this lambda and its captured self, so the local keep holds
            // the sender through the call below.
            engine::Director::getInstance().getScheduler().unschedule(kRetryKey, keep.get());
            keep->sendWaiting();
        },
        this, 0.0f, 0, delay, false, kRetryKey);
}

}  // namespace nubo
