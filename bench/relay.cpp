/*
 * Runs the relay's forwarding loop on a thread of its own. The constructor binds a listener to a
 * loopback port the system picks, opens a wake pipe and starts serve; the destructor writes one
 * byte to the pipe and joins. Each pass rebuilds a poll set, sleeps until a socket is ready or the
 * earliest delayed chunk falls due, then reads, queues and sends for every link, drops finished
 * links and accepts at most one new connection. The thread and its callers share only the counters
 * and the delay, both behind the mutex; counts are gathered per pass and merged once.
 */
#include "relay.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// errno is read when the exception is built. Used in the constructor and on a poll failure; thrown
// inside serve, it leaves the thread function, which terminates the program.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Small messages go out as they come: Nagle's wait for the peer's delayed
// acknowledgement would add tens of milliseconds to a round trip.
void noDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The server's socket, or -1 when it does not answer.
int connectTo(int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const sockaddr_in address = loopback(port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    // The connect above blocks until the handshake ends; only afterwards is the socket made
    // non-blocking, so later reads and sends never stall the loop.
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    noDelay(s);
    return s;
}

// Bytes sent, 0 when the socket is full, -1 when the peer is gone.
ssize_t sendSome(int socket, const std::string& bytes) {
    const ssize_t n = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    // An interrupted send counts as a full socket: the bytes stay queued and are tried again on
    // the next POLLOUT.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

}  // namespace

// One client's connection and its own to the server. When either side
// closes, what is pending for the other still goes to it, then both close.
struct Relay::Link {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };

    // The link owns both descriptors, so erasing it from the vector closes both sockets. Copying
    // is deleted so that no descriptor is closed twice.
    Link(int client, int server) : client(client), server(server) {}
    ~Link() {
        close(client);
        close(server);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Only the front chunk is looked at, so chunks reach the server in arrival order. If the delay
    // is shortened, a later chunk still waits behind an earlier one.
    bool dueToServer(Clock::time_point now) const { return !toServer.empty() && toServer.front().due <= now; }
    // Example: the client closes with two chunks still queued and the server alive. The link stays
    // until both chunks are sent or the server ends too.
    bool finished() const {
        return (clientEnded && (serverEnded || toServer.empty())) || (serverEnded && (clientEnded || toClient.empty()));
    }

    const int client, server;
    std::deque<Chunk> toServer;
    // One flat buffer, since answers are not delayed.
    std::string toClient;
    bool serverSpokeLast = true;  // the first bytes of a connection begin a request
    bool clientEnded = false, serverEnded = false;
};

Relay::Relay(int serverPort) : serverPort_(serverPort) {
    // Non-blocking, so an accept after a stale readiness returns -1 instead of stalling the loop.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) fail("socket");
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0) fail("bind");
    if (listen(listener_, 16) != 0) fail("listen");
    // Reads back the port the kernel chose for port 0.
    if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) fail("getsockname");
    port_ = ntohs(address.sin_port);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) fail("pipe");
    thread_ = std::thread(&Relay::serve, this);
}

Relay::~Relay() {
    const char stop = 0;
    if (write(wake_[1], &stop, 1) != 1) std::terminate();  // the thread would never end
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void Relay::setDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    delay_ = delay;
}

Relay::Counters Relay::counters() const {
    const std::lock_guard lock(mutex_);
    return counters_;
}

void Relay::reset() {
    const std::lock_guard lock(mutex_);
    counters_ = {};
}

void Relay::count(const Counters& more) {
    const std::lock_guard lock(mutex_);
    counters_.requests += more.requests;
    counters_.connections += more.connections;
    counters_.bytesToServer += more.bytesToServer;
    counters_.bytesToClient += more.bytesToClient;
}

void Relay::serve() {
    std::vector<std::unique_ptr<Link>> links;
    std::vector<pollfd> polled;
    char buffer[65536];
    for (;;) {
        // What each socket waits for; an ended side is left out, as poll
        // would report its hang-up for ever.
        Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> wakeAt;
        // Layout: entry 0 is the pipe, entry 1 the listener, and link i uses entries 2+2i (client)
        // and 3+2i (server). This holds because links are only erased and appended after the loop
        // that reads these entries.
        polled = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& link : links) {
            const bool alive = !link->clientEnded && !link->serverEnded;
            // poll skips a negative descriptor and leaves its revents at 0.
            polled.push_back({link->clientEnded ? -1 : link->client, short((alive ? POLLIN : 0) | (link->toClient.empty() ? 0 : POLLOUT)), 0});
            polled.push_back({link->serverEnded ? -1 : link->server, short((alive ? POLLIN : 0) | (link->dueToServer(now) ? POLLOUT : 0)), 0});
            // Only chunks not yet due set the timeout; chunks already due are covered by POLLOUT.
            if (!link->toServer.empty() && !link->dueToServer(now) && (!wakeAt || link->toServer.front().due < *wakeAt))
                wakeAt = link->toServer.front().due;
        }
        timespec timeout{};
        if (wakeAt) {
            // The wait is always positive here. For example, 1,500,000,000 ns becomes {1,
            // 500000000}.
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(*wakeAt - now).count();
            timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        }
        // With nothing delayed, a null timeout blocks until some socket or the pipe has an event.
        if (ppoll(polled.data(), polled.size(), wakeAt ? &timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        // Returning destroys the links vector, which closes every relayed socket.
        if (polled[0].revents) return;

        now = Clock::now();
        Counters more;
        std::chrono::milliseconds delay;
        {
            const std::lock_guard lock(mutex_);
            // Read once per pass, so every chunk read in this pass gets the same delay, and a new
            // delay affects only chunks read afterwards.
            delay = delay_;
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = *links[i];
            const short fromClient = polled[2 + 2 * i].revents, fromServer = polled[3 + 2 * i].revents;
            // Uses the state from before this pass's reads.
            const bool readable = !link.clientEnded && !link.serverEnded;
            // A side that hangs up while only its pending bytes are awaited.
            if (!readable && (fromClient & (POLLHUP | POLLERR))) link.clientEnded = true;
            if (!readable && (fromServer & (POLLHUP | POLLERR))) link.serverEnded = true;
            if (readable && (fromClient & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = read(link.client, buffer, sizeof buffer);
                if (n > 0) {
                    more.bytesToServer += std::uint64_t(n);
                    // A request is counted each time the client speaks after the server has
                    // spoken.
                    if (link.serverSpokeLast) ++more.requests;
                    link.serverSpokeLast = false;
                    // Each read becomes its own chunk of at most 64 KiB, due at now plus the
                    // delay.
                    link.toServer.push_back({now + delay, std::string(buffer, std::size_t(n))});
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) link.clientEnded = true;
            }
            if (readable && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = read(link.server, buffer, sizeof buffer);
                if (n > 0) {
                    more.bytesToClient += std::uint64_t(n);
                    link.serverSpokeLast = true;
                    link.toClient.append(buffer, std::size_t(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) link.serverEnded = true;
            }
            // POLLERR and POLLHUP are included so that a failing send is seen and ends the link.
            if (!link.clientEnded && !link.toClient.empty() && (fromClient & (POLLOUT | POLLERR | POLLHUP))) {
                const ssize_t n = sendSome(link.client, link.toClient);
                // A failed send ends both sides. finished() then holds, and the link is dropped
                // with whatever is still pending.
                if (n < 0) link.clientEnded = link.serverEnded = true;
                else link.toClient.erase(0, std::size_t(n));
            }
            // Sends every due chunk the socket takes. A partial or zero send keeps the rest at the
            // front and waits for the next POLLOUT.
            while (!link.serverEnded && link.dueToServer(now) && (fromServer & (POLLOUT | POLLERR | POLLHUP))) {
                std::string& head = link.toServer.front().bytes;
                const ssize_t n = sendSome(link.server, head);
                if (n < 0) link.clientEnded = link.serverEnded = true;
                else if (std::size_t(n) < head.size()) {
                    head.erase(0, std::size_t(n));
                    break;
                } else link.toServer.pop_front();
            }
        }
        // Done only after the loop, so the poll indices stay valid during it.
        std::erase_if(links, [](const std::unique_ptr<Link>& link) { return link->finished(); });

        // One accept per pass; further queued connections keep the listener readable and are taken
        // on the following passes.
        if (polled[1].revents & POLLIN) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client >= 0) {
                // This blocking connect holds up the whole loop until the server answers or
                // refuses.
                const int server = connectTo(serverPort_);
                if (server < 0) close(client);  // the client sees the server refuse
                else {
                    noDelay(client);
                    links.push_back(std::make_unique<Link>(client, server));
                    ++more.connections;
                }
            }
        }
        // Called on every pass, even when nothing was added.
        count(more);
    }
}
