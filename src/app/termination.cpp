#include "app/termination.h"

#include "platform/error.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quenzo::app {

namespace {

std::atomic<int> firstSignal{0};
int wakePipe[2] = {-1, -1};   // one byte per signal, read by the watcher
int latchPipe[2] = {-1, -1};  // never read: stays readable once written

extern "C" void noteSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    const char byte = static_cast<char>(signal);
    // A full pipe already holds more signals than anybody needs: a failed write loses nothing.
    [[maybe_unused]] const ssize_t woken = write(wakePipe[1], &byte, 1);
    [[maybe_unused]] const ssize_t latched = write(latchPipe[1], &byte, 1);
    errno = savedErrno;
}

void watch(const TerminationAnswers& answers) {
    char byte;
    while (read(wakePipe[0], &byte, 1) != 1) {
    }
    const int signal = firstSignal.load();
    if (answers.requested) answers.requested(signal);

    // A second signal, or the end of the grace.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + answers.grace.value_or(milliseconds(0));
    pollfd second{wakePipe[0], POLLIN, 0};
    for (;;) {
        const int wait = answers.grace ? int(std::max<milliseconds::rep>(
                                             0, duration_cast<milliseconds>(deadline - steady_clock::now()).count()))
                                       : -1;
        if (poll(&second, 1, wait) >= 0 || errno != EINTR) break;
    }
    if (answers.forced) answers.forced(signal);
}

void openPipe(int (&ends)[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) throw Error(QStringLiteral("Não foi possível preparar o tratamento de sinais."));
    // The handler must never block.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
}

bool ignoredAtStart(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

}  // namespace

void watchTermination(TerminationAnswers answers) {
    static std::once_flag once;
    std::call_once(once, [&answers] {
        openPipe(wakePipe);
        openPipe(latchPipe);
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGINT, SIGTERM})
            if (!ignoredAtStart(signal)) sigaction(signal, &action, nullptr);
        // Detached: it waits for a signal for as long as the process lives.
        std::thread(watch, std::move(answers)).detach();
    });
}

int terminationSignal() { return firstSignal.load(); }

int terminationDescriptor() { return latchPipe[0]; }

void throwIfInterrupted() {
    if (const int signal = terminationSignal()) throw Interrupted(signal);
}

QString signalName(int signal) {
    switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    default: return QStringLiteral("%1").arg(signal);
    }
}

void endNow(int signal, const QString& message) {
    const QByteArray line = message.toLocal8Bit() + '\n';
    std::fflush(stdout);
    std::fflush(stderr);
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t n = write(STDERR_FILENO, line.constData() + done, size_t(line.size() - done));
        if (n <= 0) break;
        done += n;
    }
    _exit(interruptedStatus(signal));
}

}  // namespace quenzo::app
