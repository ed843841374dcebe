/*
 * One background thread accepts connections and handles them one after another, while the test
 * thread sets replies and reads the recorded requests. A mutex guards those two shared values, and
 * an atomic flag ends the loop. Start and Stop may alternate; the recorded requests and the port
 * survive a restart.
 */
#pragma once
// A tiny HTTP/1.1 server on the loopback address for tests, on a thread of its own. It answers every
// request with the current reply (or, when the reply is silent, accepts and never answers), records
// what it received, and can stop listening and come back on the same port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct HttpReply {
    int status = 200;
    std::string body = "ok";
    bool silent = false;  // accept the connection and never answer
};
struct HttpRequest {
    std::string method, path, contentType, body;
};

class LocalHttpServer {
public:
    using Reply = HttpReply;
    using Request = HttpRequest;

    explicit LocalHttpServer(Reply reply = {}) : reply_(std::move(reply)) { Start(); }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Listens (again) on the port of the first start. Connections made while stopped are refused.
    void Start() {
        // A second Start while running does nothing.
        if (thread_.joinable()) return;
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        // Lets a restart bind the same port while old connections still linger in the system.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 on the first start makes the system choose a free one; getsockname reads it back,
        // and later starts ask for that number.
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        socklen_t len = sizeof addr;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "cannot listen on loopback port " << port_;
        port_ = ntohs(addr.sin_port);
        // Must be cleared before the thread starts, or Serve would leave at once after a restart.
        stop_ = false;
        thread_ = std::thread([this] { Serve(); });
    }
    void Stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        // Joined before the listener is closed, so Serve never polls a closed descriptor.
        thread_.join();
        close(listener_);
        listener_ = -1;
    }

    void SetReply(Reply reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void Serve() {
        // Holding these descriptors open keeps the clients waiting; closing them would end the
        // wait. Silent connections are not read, so they never appear in Requests.
        std::vector<int> silent;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 10 ms timeout is what lets an idle loop notice stop_.
            if (poll(&p, 1, 10) <= 0) continue;
            int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            Reply reply;
            {
                // Copied so that the lock is not held during network calls and a SetReply midway
                // cannot alter this answer.
                std::lock_guard lock(mutex_);
                reply = reply_;
            }
            if (reply.silent) {
                silent.push_back(c);
                continue;
            }
            Request request;
            if (Read(c, request)) {
                {
                    // Recorded before the answer is sent, so a client that has its reply will find
                    // its request in Requests.
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                                     std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
                (void)!send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            close(c);
        }
        for (int c : silent) close(c);
    }

    // Reads the head and, by its Content-Length, the body.
    static bool Read(int c, Request& out) {
        std::string data;
        char buf[4096];
        size_t headEnd;
        // The head may arrive in pieces, so the whole buffer is searched again after each read.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
        }
        std::string head = data.substr(0, headEnd);
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the path is the 2 characters from
        // 5.
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        out.method = head.substr(0, sp1);
        out.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
            // On the last header the inner find gives npos, and substr then simply runs to the end
            // of the head.
            std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
            std::string lower;
            for (char ch : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Names are matched in lower case, but values come from the original line; 15 and 13
            // are the lengths of the two prefixes.
            if (lower.rfind("content-length:", 0) == 0) length = std::strtoul(line.c_str() + 15, nullptr, 10);
            if (lower.rfind("content-type:", 0) == 0) out.contentType = line.substr(line.find_first_not_of(' ', 13));
        }
        // Part of the body may have come with the head. Without a Content-Length, length stays 0
        // and nothing more is read.
        std::string body = data.substr(headEnd + 4);
        while (body.size() < length) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            body.append(buf, static_cast<size_t>(n));
        }
        out.body = std::move(body);
        return true;
    }

    mutable std::mutex mutex_;
    Reply reply_;
    std::vector<Request> requests_;
    // The listener and port are written only while no server thread runs, so they need no lock.
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace test
