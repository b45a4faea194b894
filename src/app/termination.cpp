#include "app/termination.h"

#include "platform/error.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace quenzo::app {

namespace {

std::atomic<int> firstSignal{0};
int latchPipe[2] = {-1, -1};  // never read: stays readable once written
bool ignored[NSIG] = {};      // at the program's start

sigset_t heldSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// The next held signal the program answers; 0 once `deadline` has passed.
int nextSignal(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    const sigset_t set = heldSignals();
    for (;;) {
        int signal = 0;
        if (deadline) {
            using namespace std::chrono;
            const auto left = std::max(nanoseconds(0), duration_cast<nanoseconds>(*deadline - steady_clock::now()));
            const timespec wait{time_t(duration_cast<seconds>(left).count()), long((left % seconds(1)).count())};
            signal = sigtimedwait(&set, nullptr, &wait);
            if (signal < 0 && errno == EAGAIN) return 0;
        } else if (sigwait(&set, &signal) != 0) {
            signal = -1;
        }
        if (signal > 0 && !ignored[signal]) return signal;
    }
}

void watch(const TerminationAnswers& answers) {
    const int signal = nextSignal(std::nullopt);
    firstSignal = signal;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t latched = write(latchPipe[1], &byte, 1);
    if (answers.requested) answers.requested(signal);

    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (answers.grace) deadline = std::chrono::steady_clock::now() + *answers.grace;
    nextSignal(deadline);  // a second signal, or the end of the grace
    if (answers.forced) answers.forced(signal);
}

}  // namespace

void holdTerminationSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction current {};
            sigaction(signal, nullptr, &current);
            ignored[signal] = current.sa_handler == SIG_IGN;
        }
        const sigset_t set = heldSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    });
}

void watchTermination(TerminationAnswers answers) {
    holdTerminationSignals();
    static std::once_flag once;
    std::call_once(once, [&answers] {
        if (pipe2(latchPipe, O_CLOEXEC) != 0) throw Error(QStringLiteral("Não foi possível preparar o tratamento de sinais."));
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
