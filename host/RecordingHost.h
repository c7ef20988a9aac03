// A host for tests: keeps every call in order and answers queries from values the test sets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/HostBridge.h"

namespace nubo {

class RecordingHost : public HostBridge {
public:
    enum class Returns { Void, Bool, Int };
    struct Entry {
        HostCall call;
        Returns returns;
    };

    void callVoid(const HostCall& call) override;
    bool callBool(const HostCall& call) override;
    int callInt(const HostCall& call) override;

    // Answers for a method of a class; methods without one answer false or 0, as a host without them.
    void setBoolAnswer(const std::string& classPath, const std::string& method, bool answer);
    void setIntAnswer(const std::string& classPath, const std::string& method, int answer);

    const std::vector<Entry>& entries() const { return entries_; }
    // The calls alone, in order.
    std::vector<HostCall> calls() const;
    // The calls to one method, in order.
    std::vector<HostCall> callsTo(const std::string& method) const;
    size_t countOf(const std::string& method) const { return callsTo(method).size(); }
    void clear() { entries_.clear(); }

private:
    using Key = std::pair<std::string, std::string>;

    std::vector<Entry> entries_;
    std::map<Key, bool> boolAnswers_;
    std::map<Key, int> intAnswers_;
};

}  // namespace nubo
