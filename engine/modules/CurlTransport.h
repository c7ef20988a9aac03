// The HTTP module's transport: every transfer at once on one thread, through libcurl's multi
// interface (see HttpTransport.h for what it promises). The thread never logs.
#pragma once

#include <memory>
#include <thread>

#include "engine/HttpTransport.h"

namespace engine {

class CurlTransport : public HttpTransport {
public:
    // nullptr (and a log line) when libcurl cannot start.
    static std::unique_ptr<CurlTransport> start(Completion onComplete);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    bool submit(HttpRequest request) override;
    void stop() override;

private:
    struct State;  // curl handles and the incoming queue, private to the .cpp

    CurlTransport(Completion onComplete, std::unique_ptr<State> state);
    void run();

    Completion onComplete_;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace engine
