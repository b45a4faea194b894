#pragma once

// The two programs as built, installed as on a work station: a program
// folder with both executables and their VELMORA.INI, the suite folder, and
// the databases published under their Windows names; ways to run them and
// read what they say. For the tests that run the real programs.

#include "platform/platform.h"
#include "reports/reportsupport.h"
#include "startup/credential.h"
#include "support/testdb.h"
#include "support/testplatform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quenzo::test {

using data::Value;

const QString kLoja = QStringLiteral("12345678000199");

inline QString account() { return platform::Platform().accountName(); }

inline QByteArray settingsFor(const QString& server, bool cutOver = true) {
    QByteArray s = settingsLine("IP DO SERVIDOR CENTRAL", server.toUtf8());
    if (cutOver) s += settingsLine("FOI USADA UMA VERSAO ANTERIOR A 12.10 (fc) ATE.", "01/01/10 00:00:00");
    return s;
}

inline QList<Value> user(const QString& name, const QString& password, const QString& acesso) {
    return {startup::Codificar_Credencial(name), startup::Codificar_Credencial(password), acesso};
}

// The station of the account (or of whoever is named), the user DEMO with
// password DEMO and the store's establishment record.
inline Fill suiteRows(const QString& stationUser = account(), const QString& cnpj = kLoja, const QString& form = QStringLiteral("Trimestral")) {
    return {
        {"ESTACOES", {"ESTACAO", "USUARIO", "CNPJ", "DATBASNAM"}, {{"01", stationUser, cnpj, "C:\\velmora\\interfac01\\velmora.bd"}}},
        {"USUARIOS", {"USUARIO", "SENHA", "ACESSO"}, {user("DEMO", "DEMO", "SSSSSSSM")}},
        {"DADOSGER", {"CGC", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{kLoja, "2024", form, "Primeiro"}}},
    };
}

inline void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A suite on this machine: a program folder with both programs and their
// VELMORA.INI, the suite folder, the suite database and station 01's work
// area published under their Windows names.
struct Installation {
    explicit Installation(const Fill& suite = suiteRows(), const Fill& workArea = {})
        : Installation(TestDatabase::suite(suite), TestDatabase::workArea(workArea), TestServer::host()) {}
    // The given databases, served by the server at `host`.
    Installation(TestDatabase suiteDb, TestDatabase workDb, const QString& host)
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
        settings(settingsFor(host));
        test::installLayouts(root);
    }
    ~Installation() {
        if (synchronizer.state() != QProcess::NotRunning) {
            synchronizer.kill();
            synchronizer.waitForFinished();
        }
    }

    void settings(const QByteArray& content) const { writeFile(program + QStringLiteral("/VELMORA.INI"), content); }

    // Nothing of Qt's, no display: as a scheduled job starts.
    QProcessEnvironment environment(const QStringList& extra = {}) const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("VELMORA_ROOT"), root);
        for (const QString& pair : extra) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        return env;
    }

    void start(QProcess& process, const QString& exe, const QStringList& arguments, const QStringList& extraEnvironment = {}) const {
        process.setProcessEnvironment(environment(extraEnvironment));
        process.setWorkingDirectory(root);
        process.start(program + u'/' + exe, arguments);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    }

    // A program named as the synchronisation program, running, and the
    // program file the module starts again at its end, which leaves a mark.
    void runSynchronizer() {
        const QString fake = dir.filePath(QStringLiteral("Pontrel"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), fake));
        synchronizer.start(fake, {QStringLiteral("300")});
        QVERIFY(synchronizer.waitForStarted());
        writeFile(root + QStringLiteral("/Pontrel.exe"), "#!/bin/sh\necho iniciado > '" + restartMark().toUtf8() + "'\n", true);
    }
    QString restartMark() const { return root + QStringLiteral("/pontrel-iniciado"); }
    QString closeRequest() const { return root + QStringLiteral("/Pontrel.Fec"); }

    QList<QList<Value>> periodo() const {
        QList<QList<Value>> rows;
        for (const data::Row& r : data::Connection(work.params())
                                      .query(QStringLiteral("select DATAINICIAL, DATAFINAL from PERIODO"))
                                      .rows)
            rows << QList<Value>(r.begin(), r.end());
        return rows;
    }

    QTemporaryDir dir;
    QString program, root;
    TestDatabase db, work;
    QProcess synchronizer;
};

struct Finished {
    int status = -1;
    QString out, err;
};

inline Finished runCli(const Installation& at, const QStringList& arguments, const QStringList& environment = {}) {
    QProcess p;
    at.start(p, QStringLiteral("quenzo-cli"), arguments, environment);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Reads standard error until it holds `wanted`; what was read stays in `seen`.
inline bool waitForError(QProcess& p, QString& seen, const QString& wanted, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    while (!seen.contains(wanted) && !deadline.hasExpired()) {
        p.waitForReadyRead(100);
        seen += QString::fromUtf8(p.readAllStandardError());
    }
    return seen.contains(wanted);
}

// A terminal for standard input, as an operator's.
struct PseudoTerminal {
    PseudoTerminal() : master(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~PseudoTerminal() {
        if (master >= 0) close(master);
    }
    void type(const QByteArray& keys) const { QCOMPARE(write(master, keys.constData(), size_t(keys.size())), ssize_t(keys.size())); }
    bool echoes() const {
        termios t{};
        tcgetattr(master, &t);
        return t.c_lflag & ECHO;
    }
    int master;
    QString slave;
};

// What a pseudo-terminal's master has to read within a moment.
inline QByteArray pending(int fd) {
    QByteArray out;
    pollfd p{fd, POLLIN, 0};
    char buffer[256];
    while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, n);
    }
    return out;
}

}  // namespace quenzo::test
