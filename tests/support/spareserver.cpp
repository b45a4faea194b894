#include "support/spareserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtDebug>

#include <csignal>

namespace quenzo::test {

namespace {

// Whether the process is gone or only waits to be reaped.
bool ended(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

}  // namespace

SpareServer::SpareServer() { start(); }

SpareServer::~SpareServer() { stop(); }

QString SpareServer::host() const { return QStringLiteral("127.0.0.1/" QUENZO_TEST_FB_SPARE_PORT); }

bool SpareServer::script(const QString& command) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENZO_FB_DIR"), folder());
    env.insert(QStringLiteral("QUENZO_FB_PORT"), QStringLiteral(QUENZO_TEST_FB_SPARE_PORT));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUENZO_SOURCE_DIR "/scripts/firebird"), {command});
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) qWarning().noquote() << "scripts/firebird" << command << ":" << p.readAll();
    return ok;
}

qint64 SpareServer::pid() const {
    QFile f(folder() + QStringLiteral("/server.pid"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool SpareServer::running() const {
    const qint64 process = pid();
    return process > 0 && !ended(process);
}

bool SpareServer::waitUntilGone(qint64 process) const {
    const QDeadlineTimer deadline(20000);
    while (!ended(process)) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    // The script would take a process left unreaped for a running server.
    QFile::remove(folder() + QStringLiteral("/server.pid"));
    return true;
}

bool SpareServer::start() {
    if (const qint64 before = pid(); before > 0 && !waitUntilGone(before)) return false;
    // Once in a while, on a busy machine, a start right after a crash fails;
    // the output of each failure is in the test's log.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (script(QStringLiteral("start"))) return true;
        QThread::msleep(300);
    }
    return false;
}

void SpareServer::stop() { script(QStringLiteral("stop")); }

bool SpareServer::kill(int signal) {
    const qint64 process = pid();
    if (process <= 0 || ::kill(pid_t(process), signal) != 0) return false;
    return signal != SIGKILL || waitUntilGone(process);
}

}  // namespace quenzo::test
