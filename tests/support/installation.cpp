/*
 * Sets up a complete installation in a temporary folder and runs the built programs as child
 * processes against it. The constructor copies both executables into bin and creates the root
 * folder. It publishes the suite database and station 01's work area under their Windows names,
 * and writes VELMORA.INI naming the server. start launches a program with a minimal environment
 * and the root as its working directory. runCli, finished and waitForError gather what a run left,
 * and PseudoTerminal and pending feed input and read output as a terminal would.
 */
#include "support/installation.h"

#include "data/connection.h"
#include "platform/platform.h"
#include "reports/reportsupport.h"
#include "support/testplatform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quenzo::test {

QString account() { return platform::Platform().accountName(); }

QByteArray settingsFor(const QString& server, bool cutOver) {
    QByteArray s = settingsLine("IP DO SERVIDOR CENTRAL", server.toUtf8());
    // The cut-over line is a second settings entry with a fixed date value, added after the server
    // line.
    if (cutOver) s += settingsLine("FOI USADA UMA VERSAO ANTERIOR A 12.10 (fc) ATE.", "01/01/10 00:00:00");
    return s;
}

void writeFile(const QString& path, const QByteArray& content, bool executable) {
    QFile f(path);
    // QVERIFY and QCOMPARE return from this function on failure, so a file that cannot be opened
    // or fully written is left untouched by the later steps.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
    f.close();
    // Adds only the owner's execute bit to whatever permissions the file already has.
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Fills fresh suite and work-area copies and serves them from the shared test server.
Installation::Installation(const Fill& suite, const Fill& workArea)
    : Installation(TestDatabase::suite(suite), TestDatabase::workArea(workArea), TestServer::host()) {}

// program and root are paths inside dir, which the struct declares first, so the temporary folder
// exists before they are built from it.
Installation::Installation(TestDatabase suiteDb, TestDatabase workDb, const QString& host)
    : program(dir.filePath(QStringLiteral("bin"))),
      root(dir.filePath(QStringLiteral("velmora"))),
      db(std::move(suiteDb)),
      work(std::move(workDb)) {
    QDir().mkpath(program);
    QDir().mkpath(root);
    for (const QString& exe : {QStringLiteral(QUENZO_CLI_EXE), QStringLiteral(QUENZO_EXE)})
        QFile::copy(exe, program + u'/' + QFileInfo(exe).fileName());
    db.publishAs(QStringLiteral("C:\\velmora\\dados\\velmora.bd"));
    work.publishAs(QStringLiteral("C:\\velmora\\interfac01\\velmora.bd"));
    // Settings are written with the cut-over line, the default of settingsFor.
    settings(settingsFor(host));
    installLayouts(root);
}

Installation::~Installation() {
    if (synchronizer.state() != QProcess::NotRunning) {
        synchronizer.kill();
        synchronizer.waitForFinished();
    }
}

void Installation::settings(const QByteArray& content) const { writeFile(program + QStringLiteral("/VELMORA.INI"), content); }

QProcessEnvironment Installation::environment(const QStringList& extra) const {
    QProcessEnvironment env;
    // The environment starts empty, so nothing of the test's own leaks into the programs except
    // what is inserted here.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("VELMORA_ROOT"), root);
    // The sanitizers' settings of the test reach the programs it runs.
    for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(sanitizer)) env.insert(QString::fromLatin1(sanitizer), qEnvironmentVariable(sanitizer));
    // Each extra is NAME=value split at its first '=': "A=b=c" sets A to "b=c". A later entry for
    // the same name replaces an earlier one.
    for (const QString& pair : extra) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return env;
}

void Installation::start(QProcess& process, const QString& exe, const QStringList& arguments, const QStringList& extraEnvironment) const {
    process.setProcessEnvironment(environment(extraEnvironment));
    process.setWorkingDirectory(root);
    process.start(program + u'/' + exe, arguments);
    // A program that fails to start stops the calling test, with the reason in the failure text.
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
}

void Installation::runSynchronizer() {
    const QString fake = dir.filePath(QStringLiteral("Pontrel"));
    // A copy of sleep under this name keeps a process called Pontrel running for 300 seconds.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), fake));
    synchronizer.start(fake, {QStringLiteral("300")});
    QVERIFY(synchronizer.waitForStarted());
    // A shell script in the root that, when run, writes "iniciado" into the restart mark file.
    writeFile(root + QStringLiteral("/Pontrel.exe"), "#!/bin/sh\necho iniciado > '" + restartMark().toUtf8() + "'\n", true);
}

QList<QList<data::Value>> Installation::period() const {
    QList<QList<data::Value>> rows;
    for (const data::Row& r : data::Connection(work.params()).query(QStringLiteral("select DATAINICIAL, DATAFINAL from PERIODO")).rows)
        rows << QList<data::Value>(r.begin(), r.end());
    return rows;
}

// A crashed or killed process reports -1 instead of its exit code, and both outputs are read whole
// as UTF-8.
Finished finished(QProcess& p) {
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

Finished runCli(const Installation& at, const QStringList& arguments, const QStringList& environment) {
    QProcess p;
    at.start(p, QStringLiteral("quenzo-cli"), arguments, environment);
    // Closing standard input means a program waiting on it reads end of input instead of blocking.
    p.closeWriteChannel();
    // After 60 seconds the program is killed, so finished reports -1 for it.
    if (!p.waitForFinished(60000)) p.kill();
    return finished(p);
}

bool waitForError(QProcess& p, QString& seen, const QString& wanted, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!seen.contains(wanted) && !deadline.hasExpired()) {
        // Waits in steps of at most 100 ms, so the deadline is checked even when nothing arrives.
        p.waitForReadyRead(100);
        seen += QString::fromUtf8(p.readAllStandardError());
    }
    return seen.contains(wanted);
}

PseudoTerminal::PseudoTerminal() : master(posix_openpt(O_RDWR | O_NOCTTY)) {
    // The slave name stays empty if opening, granting or unlocking fails. master is -1 only when
    // opening failed.
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = QString::fromLocal8Bit(ptsname(master));
}

PseudoTerminal::~PseudoTerminal() {
    if (master >= 0) close(master);
}

void PseudoTerminal::type(const QByteArray& keys) const {
    // The keys go out in one write, and all of them must be accepted.
    QCOMPARE(write(master, keys.constData(), size_t(keys.size())), ssize_t(keys.size()));
}

bool PseudoTerminal::echoes() const {
    termios t{};
    tcgetattr(master, &t);
    // True when the terminal's local modes have ECHO set.
    return t.c_lflag & ECHO;
}

QByteArray pending(int fd) {
    QByteArray out;
    pollfd p{fd, POLLIN, 0};
    char buffer[256];
    // Keeps reading while data arrives within 200 ms of the previous read. It stops at a quiet
    // spell, end of file or a read error.
    while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, n);
    }
    return out;
}

}  // namespace quenzo::test
