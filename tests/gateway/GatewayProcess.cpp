// Starting and stopping nubo-gateway processes, and a minimal blocking HTTP client for the tests.
#include "GatewayProcess.h"

#include <utility>  // before Asio: its awaitable header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the gateway binary as a child process and talks to it over blocking loopback connections. A
// gateway is spawned with its standard output on a pipe, and the port parsed from its first line
// is what the HTTP calls then connect to. Each request opens its own connection, and a plain GET
// is a pending one waited for at once. Network exceptions end here as status 0, so a test sees a
// failed request as a value to compare.
extern char** environ;

namespace gatewaytest {

namespace net = boost::asio;
namespace http = boost::beast::http;

// The stream is built on `ioc`, so `ioc` must stay declared first: it is then constructed before
// the stream and destroyed after it.
struct PendingGet::Connection {
    net::io_context ioc;
    boost::beast::tcp_stream stream{ioc};
    bool sent = false;
};

PendingGet::PendingGet(int port, const std::string& target) : c_(std::make_unique<Connection>()) {
    try {
        c_->stream.connect(
            net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        http::request<http::empty_body> req(http::verb::get, target, 11);
        req.set(http::field::host, "127.0.0.1");
        req.keep_alive(false);
        http::write(c_->stream, req);
        c_->sent = true;
    } catch (const std::exception&) {
        // A failed connect or write does not escape the constructor; answered() then stays false
        // and wait() returns status 0.
        c_->sent = false;
    }
}

namespace {

// One whole reply off `stream`; throws as Beast does on a broken one.
HttpReply readReply(boost::beast::tcp_stream& stream) {
    HttpReply r;
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    r.status = static_cast<int>(res.result_int());
    r.contentType = std::string(res[http::field::content_type]);
    r.body = std::move(res.body());
    return r;
}

}  // namespace

// Defined here because unique_ptr can delete a Connection only where that type is complete.
PendingGet::~PendingGet() = default;

bool PendingGet::answered() const {
    if (!c_->sent) return false;
    // A zero timeout makes poll return at once, and nothing is read, so the whole reply is left
    // for wait().
    pollfd p{c_->stream.socket().native_handle(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

HttpReply PendingGet::wait() {
    HttpReply r;
    if (!c_->sent) return r;
    try {
        r = readReply(c_->stream);
    } catch (const std::exception&) {
        r.status = 0;
    }
    return r;
}

HttpReply httpGet(int port, const std::string& target) { return PendingGet(port, target).wait(); }

HttpReply rawRequest(int port, const std::string& bytes) {
    HttpReply r;
    try {
        net::io_context ioc;
        boost::beast::tcp_stream stream(ioc);
        stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        // The bytes skip Beast's request serializer, so a test can send headers or lengths that it
        // would not produce.
        net::write(stream, net::buffer(bytes));
        stream.expires_after(std::chrono::seconds(30));
        r = readReply(stream);
    } catch (const std::exception&) {
        r.status = 0;
    }
    return r;
}

namespace {

// `wrapper` (a program that sets something up and then execs the rest, as prlimit or setpriv do)
// keeps the gateway's own process id.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int stderrFd,
            const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> all = wrapper;
    all.push_back(NUBO_GATEWAY_BIN);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change or go away before the
    // spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The duplicates on 1 and 2 survive the exec, while the callers' descriptors, opened with
    // O_CLOEXEC, close in the child.
    posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&fa, stderrFd, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int waitStatus(pid_t pid) {
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1;
    // A gateway ended by SIGKILL (9) gives 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace

GatewayProcess::GatewayProcess(const std::vector<std::string>& args, const std::string& logFile,
                               const std::vector<std::string>& wrapper) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    int err = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--listen", "127.0.0.1:0"});
    // The parent closes its write end straight after this; otherwise the read loop would never see
    // end of file when the gateway exits without printing a line.
    pid_ = spawn(all, out[1], err, wrapper);
    ::close(out[1]);
    ::close(err);
    // The first line of standard output, read byte by byte: nothing is lost to a buffer.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line_ += c;
    ::close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line_.rfind(prefix, 0) == 0) port_ = std::atoi(line_.c_str() + prefix.size());
}

GatewayProcess::~GatewayProcess() {
    if (pid_ > 0) stop(SIGKILL);
}

void GatewayProcess::signal(int sig) const {
    // The guard matters: kill with pid -1 would signal every process the user may signal.
    if (pid_ > 0) ::kill(pid_, sig);
}

int GatewayProcess::stop(int sig) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int status = waitStatus(pid_);
    // Once reaped, the pid may be reused by the system, so it is forgotten; a second stop()
    // returns -1 and the destructor does nothing.
    pid_ = -1;
    port_ = 0;
    return status;
}

int GatewayProcess::runToEnd(const std::vector<std::string>& args, const std::string& logFile,
                             const std::string& outFile, const std::vector<std::string>& wrapper) {
    int err = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int out = outFile.empty() ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                              : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = spawn(args, out, err, wrapper);
    ::close(out);
    ::close(err);
    return pid > 0 ? waitStatus(pid) : -1;
}

}  // namespace gatewaytest
