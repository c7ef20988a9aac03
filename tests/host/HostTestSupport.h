// Helpers for the host tests: a current host for the length of a test, an in-memory gem wallet and a
// capture of the engine's log.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "host/GemWallet.h"
#include "host/HostBridge.h"

namespace hosttest {

// Makes `host` the current one until the scope ends, then puts the earlier one back.
class ScopedHost {
public:
    explicit ScopedHost(std::shared_ptr<nubo::HostBridge> host) : previous_(nubo::HostBridge::current()) {
        nubo::HostBridge::setCurrent(std::move(host));
    }
    ~ScopedHost() { nubo::HostBridge::setCurrent(previous_); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    std::shared_ptr<nubo::HostBridge> previous_;
};

class MemoryWallet : public nubo::GemWallet {
public:
    explicit MemoryWallet(int live) : live(live) {}
    int getLive() override { return live; }
    void setLive(int v) override { live = v; }
    void save() override { ++saves; }

    int live;
    int saves = 0;
};

// Keeps every engine log line while it lives.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
};

}  // namespace hosttest
