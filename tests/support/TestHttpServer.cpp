/*
 * Serves HTTP on a loopback port from background threads. One thread accepts connections and
 * starts another for each, which reads one request, records it, runs the handler for its path,
 * sends the reply and closes. mutex_ guards the handlers, the recorded requests and the stopping
 * flag, and changed_ wakes threads waiting on them. A byte written to the stop pipe is never read
 * back, so it stays readable and ends every poll, which lets stop() join threads blocked on a
 * silent client.
 */
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Caps what is buffered while the blank line that ends the head is still missing; it does not
// apply to the body.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Owns a descriptor, so each return path in serve() closes the connection. Copying is disabled
// because two owners would close it twice.
class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Returns a bound socket that is not yet listening, or -1, and stores its port in port. The caller
// must close the socket.
int openLoopbackSocket(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel choose a free port, which getsockname then reads back; servers
    // running side by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Fills the method, path, query and headers from the text before the blank line. Header names are
// lowercased so that lookups ignore case; a repeated header keeps its last value, and lines
// without a colon are skipped.
void parseHead(const std::string& head, TestHttpServer::Request& request) {
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
    request.method = requestLine.substr(0, sp1);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
    // "/a?x=1", split into path "/a" and query "x=1". If the second space is missing, substr stops
    // at the end of the line.
    std::string target = sp1 == std::string::npos ? std::string() : requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    request.path = target.substr(0, q);
    if (q != std::string::npos) request.query = target.substr(q + 1);

    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers[lowerCase(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
        }
        pos = end + 2;
    }
}

}  // namespace

TestHttpServer::Response TestHttpServer::Response::redirect(const std::string& location, int status) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Location", location);
    return r;
}

TestHttpServer::TestHttpServer() {
    listenFd_ = openLoopbackSocket(port_);
    if (listenFd_ < 0 || ::listen(listenFd_, 64) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        // The reason is copied before close, which could overwrite errno. The constructor throws,
        // so the destructor will not run and the socket has to be closed here.
        std::string why = std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("test HTTP server cannot listen: " + why);
    }
    // Started last, once the socket and the pipe it polls are ready.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    stop();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void TestHttpServer::on(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[path] = std::move(handler);
}

std::string TestHttpServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t TestHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// Returns false if the limit passes first. The predicate is checked before waiting, so requests
// that have already arrived count.
bool TestHttpServer::waitForRequests(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

// Later calls return at once, so a test or an owner may stop the server before the destructor
// does. The flag is set under the lock so that a thread waiting on changed_ cannot miss it.
void TestHttpServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    changed_.notify_all();
    char byte = 1;
    while (::write(stopPipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    // The accept thread is gone, so nothing adds to connections_ any more.
    for (auto& t : connections_) t.join();
    connections_.clear();
}

// Closes the socket again before returning, so the port is free at that moment but not reserved.
// Nothing listens on it unless some process takes it later.
uint16_t TestHttpServer::unusedPort() {
    uint16_t port = 0;
    int fd = openLoopbackSocket(port);
    if (fd < 0) throw std::runtime_error("cannot find a free port");
    ::close(fd);
    return port;
}

void TestHttpServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The lock is held while the thread is stored; the new thread may already be running and
        // will wait for it when it records its request.
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

// Blocks until the socket has data or has been closed by the client, and returns false when the
// server is stopping, even if data is waiting too.
bool TestHttpServer::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) return false;
    }
    return !fds[1].revents && fds[0].revents;
}

// Collects bytes until the head and the announced body are complete. False means the client left,
// the server is stopping or the head grew too long.
bool TestHttpServer::readRequest(int fd, Request& request) {
    std::string data;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    char buf[4096];
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                parseHead(data.substr(0, headEnd), request);
                auto it = request.headers.find("content-length");
                size_t bodyBytes = it == request.headers.end() ? 0 : std::strtoul(it->second.c_str(), nullptr, 10);
                // The 4 is the blank line's "\r\n\r\n". A head ending at offset 50 with
                // Content-Length 5 needs 59 bytes, and the body starts at 54. Without that header
                // the body is empty.
                wanted = headEnd + 4 + bodyBytes;
            } else if (data.size() > kMaxHeaderBytes) {
                return false;
            }
        }
        if (headEnd != std::string::npos && data.size() >= wanted) {
            request.body = data.substr(headEnd + 4, wanted - headEnd - 4);
            return true;
        }
        if (!waitReadable(fd)) return false;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
    }
}

// send may take only part of the data, so the loop goes on from the sent offset. It polls the stop
// pipe as well, so a client that stops reading cannot hold up stop().
bool TestHttpServer::sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents) return false;
        // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end
        // the test program.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the client went away (it may abort on purpose)
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Returns a copy, so the handler runs without the lock and may itself call requests() or on()
// without deadlock.
TestHttpServer::Handler TestHttpServer::handlerFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handlers_.find(path);
    return it == handlers_.end() ? Handler() : it->second;
}

void TestHttpServer::serve(int rawFd) {
    ScopedFd fd(rawFd);
    Request request;
    if (!readRequest(fd.get(), request)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the handler and any delay, so waitForRequests() can see a request whose
        // reply is still held back.
        requests_.push_back(request);
    }
    changed_.notify_all();

    Handler handler = handlerFor(request.path);
    Response response = handler ? handler(request) : Response{404, "not found"};
    if (response.delay.count() > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Sleeps for the delay but wakes early when the server stops. New requests notify changed_
        // too, and the predicate sends the thread back to waiting for the rest of the time.
        if (changed_.wait_for(lock, response.delay, [&] { return stopping_; })) return;
    }
    // ScopedFd closes the connection without a byte having been sent.
    if (response.closeWithoutReply) return;

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    if (response.sendContentLength) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    // A HEAD request gets the headers, including the length of the body, but not the body itself.
    if (sendAll(fd.get(), head) && request.method != "HEAD") sendAll(fd.get(), response.body);
    ::shutdown(fd.get(), SHUT_WR);
}

}  // namespace testsupport
