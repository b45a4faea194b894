#pragma once

// A TCP relay between a database client and its server, to see the
// conversation as a store on a WAN sees it: how many times the client waits
// for the server, and what that costs when each wait takes a round trip.
//
// It listens on 127.0.0.1 on a free port and forwards every connection to
// 127.0.0.1:serverPort, from a thread of its own. A request begins each time
// the client sends bytes after the server last sent bytes on that
// connection (the first bytes of a connection begin one): a client that
// sends several messages before reading an answer waits once.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

class Relay {
public:
    struct Counters {
        std::uint64_t requests = 0;
        std::uint64_t connections = 0;
        std::uint64_t bytesToServer = 0;
        std::uint64_t bytesToClient = 0;
    };

    explicit Relay(int serverPort);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return port_; }

    // Every client chunk waits this long before it goes on to the server,
    // in order; answers go back at once. A round trip costs the delay.
    void setDelay(std::chrono::milliseconds delay);

    Counters counters() const;
    void reset();

private:
    struct Link;
    void serve();
    void count(const Counters& more);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};  // written to stop the thread
    mutable std::mutex mutex_;
    Counters counters_;
    std::chrono::milliseconds delay_{0};
    std::thread thread_;
};
