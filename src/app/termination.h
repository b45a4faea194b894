#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace quenzo::app {

// How a program answers Ctrl+C (SIGINT) and SIGTERM. The answers run on a
// thread of their own, so they may note things, post work to the main
// thread or end the process, and nothing else.
struct TerminationAnswers {
    // At the first signal.
    std::function<void(int signal)> requested;
    // At a second signal, or once `grace` has passed after the first (no
    // grace: only at a second signal). Meant to end the process; when it
    // returns, the program is ending by itself.
    std::function<void(int signal)> forced;
    std::optional<std::chrono::milliseconds> grace;
};

// Keeps SIGINT and SIGTERM away from every signal handler: they wait for
// the watching thread instead. Call it first thing in main, before any
// thread exists, so that every thread inherits it: the database client
// library puts handlers of its own on both signals, which do not end the
// process but shut its connections down under the program's feet.
// Programs it starts get the signals back (QProcess resets the mask).
void holdTerminationSignals();

// Starts the thread that takes the held signals and answers them, once per
// process. A signal the program was started to ignore stays ignored.
void watchTermination(TerminationAnswers answers);

// The first signal that asked the program to end; 0 while none has.
int terminationSignal();

// Readable from the first signal on, and it stays so: a wait for input polls
// it too, so as not to outlast the request. -1 before watchTermination.
int terminationDescriptor();

// Unwinds a routine at one of its pauses once an ending was asked. Not an
// Error: routines that skip a record on an Error must not swallow it.
class Interrupted : public std::exception {
public:
    explicit Interrupted(int signal) : signal_(signal) {}
    int signal() const { return signal_; }
    const char* what() const noexcept override { return "interrupted"; }

private:
    int signal_;
};

// Throws Interrupted when an ending has been asked.
void throwIfInterrupted();

// "SIGINT", "SIGTERM".
QString signalName(int signal);

// The status of a program ended by a signal, as shells report it.
inline int interruptedStatus(int signal) { return 128 + signal; }

// Writes `message` (a line) to standard error and ends the process with the
// status of `signal`, running nothing more of it. For a forced end, from
// any thread.
[[noreturn]] void endNow(int signal, const QString& message);

}  // namespace quenzo::app
