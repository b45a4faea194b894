#pragma once

#include "support/testdb.h"

#include <QString>
#include <QTemporaryDir>

namespace quenzo::test {

// A Firebird server of the test's own, in a temporary folder, which the test
// may kill and start again as a crash or a restart would; the shared test
// server, which other tests use meanwhile, is never touched. One at a time:
// its port is fixed for the build.
class SpareServer {
public:
    SpareServer();  // started
    ~SpareServer();  // stopped, its folder removed
    SpareServer(const SpareServer&) = delete;
    SpareServer& operator=(const SpareServer&) = delete;

    // Whether it runs, once the process before it (killed or stopping) is
    // gone; a failure says why in the test's output.
    bool start();
    void stop();
    // Sends `signal` to the server process; after SIGKILL, waits until it is
    // gone. A server asked to stop may wait for its clients to leave.
    bool kill(int signal);
    bool running() const;

    QString host() const;  // "127.0.0.1/port"
    QString folder() const { return dir_.path(); }
    // A copy of `db` (its connections closed), served here.
    TestDatabase copyOf(const TestDatabase& db) const { return db.copyTo(host(), folder()); }

private:
    bool script(const QString& command) const;
    qint64 pid() const;
    bool waitUntilGone(qint64 process) const;

    QTemporaryDir dir_;
};

}  // namespace quenzo::test
