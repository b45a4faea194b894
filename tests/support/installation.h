#pragma once

#include "support/testdb.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quenzo::test {

// The account the programs run under, which selects their station.
QString account();

// VELMORA.INI naming the central server, with the version cut-over line or without it.
QByteArray settingsFor(const QString& server, bool cutOver = true);

void writeFile(const QString& path, const QByteArray& content, bool executable = false);

// A suite on this machine: a program folder with both programs and their
// VELMORA.INI, the suite folder, the suite database and station 01's work
// area published under their Windows names.
struct Installation {
    explicit Installation(const Fill& suite, const Fill& workArea = {});
    // The given databases, served by the server at `host`.
    Installation(TestDatabase suiteDb, TestDatabase workDb, const QString& host);
    ~Installation();

    void settings(const QByteArray& content) const;

    // Nothing of Qt's, no display: as a scheduled job starts.
    QProcessEnvironment environment(const QStringList& extra = {}) const;
    void start(QProcess& process, const QString& exe, const QStringList& arguments, const QStringList& extraEnvironment = {}) const;

    // A program named as the synchronisation program, running, and the
    // program file the module starts again at its end, which leaves a mark.
    void runSynchronizer();
    QString restartMark() const { return root + QStringLiteral("/pontrel-iniciado"); }
    QString closeRequest() const { return root + QStringLiteral("/Pontrel.Fec"); }

    QList<QList<data::Value>> period() const;

    QTemporaryDir dir;
    QString program, root;
    TestDatabase db, work;
    QProcess synchronizer;
};

struct Finished {
    int status = -1;
    QString out, err;
};

// What a finished program left: its status (-1 when it crashed or was
// killed) and its two outputs.
Finished finished(QProcess& process);

// A routine ran to its end: 0, or 4 when it listed something on its
// consistency panel, as the generated pharmacies' runs always do (they hold
// descriptions the register lacks).
inline bool ranToItsEnd(int status) { return status == 0 || status == 4; }

Finished runCli(const Installation& at, const QStringList& arguments, const QStringList& environment = {});

// Reads standard error until it holds `wanted`; what was read stays in `seen`.
bool waitForError(QProcess& p, QString& seen, const QString& wanted, int ms = 20000);

// A terminal for standard input, as an operator's.
struct PseudoTerminal {
    PseudoTerminal();
    ~PseudoTerminal();
    void type(const QByteArray& keys) const;
    bool echoes() const;
    int master;
    QString slave;
};

// What a pseudo-terminal's master has to read within a moment.
QByteArray pending(int fd);

}  // namespace quenzo::test
