// Recording calls and answering from set values.
#include "host/RecordingHost.h"

namespace nubo {

// Each call is appended to entries_ before an answer is looked up, so queries without a set answer
// are recorded too. Answers are found by class path and method alone, in separate maps for bool
// and int. calls() and callsTo() return copies, which stay valid after clear(); clear() leaves the
// set answers in place.
void RecordingHost::callVoid(const HostCall& call) { entries_.push_back({call, Returns::Void}); }

bool RecordingHost::callBool(const HostCall& call) {
    entries_.push_back({call, Returns::Bool});
    auto it = boolAnswers_.find({call.classPath, call.method});
    return it != boolAnswers_.end() && it->second;
}

int RecordingHost::callInt(const HostCall& call) {
    entries_.push_back({call, Returns::Int});
    // find() rather than operator[], so a query does not itself add an answer to the map.
    auto it = intAnswers_.find({call.classPath, call.method});
    return it != intAnswers_.end() ? it->second : 0;
}

void RecordingHost::setBoolAnswer(const std::string& classPath, const std::string& method, bool answer) {
    boolAnswers_[{classPath, method}] = answer;
}

void RecordingHost::setIntAnswer(const std::string& classPath, const std::string& method, int answer) {
    intAnswers_[{classPath, method}] = answer;
}

std::vector<HostCall> RecordingHost::calls() const {
    std::vector<HostCall> out;
    for (const Entry& e : entries_) out.push_back(e.call);
    return out;
}

std::vector<HostCall> RecordingHost::callsTo(const std::string& method) const {
    std::vector<HostCall> out;
    for (const Entry& e : entries_) {
        if (e.call.method == method) out.push_back(e.call);
    }
    return out;
}

}  // namespace nubo
