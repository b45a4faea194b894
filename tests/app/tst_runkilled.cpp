// quenzo-cli killed (SIGKILL) in the middle of a routine, or whose database
// server is: the store keeps exactly the rows its last run left, whatever
// point the routine had reached, its final write included; nothing of
// another store changes; and once the server is back the same command
// writes exactly what a run that was never interrupted writes. A command
// whose server crashed ends within seconds with status 1 and the database's
// error. The server is a private one of this test.

#include "demo/generator.h"
#include "demo/options.h"
#include "support/spareserver.h"

#include "support/installation.h"

#include <QElapsedTimer>
#include <QTest>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <poll.h>
#include <optional>

using namespace quenzo;
using namespace quenzo::test;

namespace {

const QString kLoja = QStringLiteral("12345678000199");

const QString kOther = QStringLiteral("98765432000110");
const QStringList kLogin{QStringLiteral("QUENZO_USUARIO=demo"), QStringLiteral("QUENZO_SENHA=demo")};

const QStringList kWorkTables{"ESTDET", "SALDODET", "BSPOES", "BSPOAQUI"};

// The tables each routine writes.
QStringList writtenBy(const QString& routine) {
    return routine == u"balanco" ? QStringList{"ESTDET", "SALDODET", "BSPOES"} : QStringList{"BSPOAQUI"};
}

enum class Stores { Only, AllBut };

// The rows of `tables` of the store, or of every other store, as sorted
// texts: every column (the tables have no generated key).
QStringList rowsOf(const TestDatabase& db, const QStringList& tables, Stores which, const QString& loja) {
    data::Connection c(db.params());
    QStringList out;
    const QString condition = which == Stores::Only ? QStringLiteral("LOJA = ?") : QStringLiteral("LOJA <> ?");
    for (const QString& table : tables) {
        for (const data::Row& r : c.query(QStringLiteral("select * from %1 where %2").arg(table, condition), {loja}).rows) {
            QStringList values;
            for (const data::Value& v : r) values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << table + u':' + values.join(u'|');
        }
    }
    out.sort();
    return out;
}

QStringList command(const QString& routine, const Installation& at) {
    const QString pdf = at.dir.filePath(QStringLiteral("pdf"));
    if (routine == u"balanco") return {routine, "--de", "01/01/2024", "--ate", "31/03/2024", "--pdf", pdf};
    return {routine, "--pdf", pdf};
}

// What a terminal's master has to read now, waiting at most `ms` for it.
QByteArray readSome(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return {};
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

// Runs quenzo-cli, whose standard error is the terminal of `master`, until
// `phase` shows there, and leaves it stopped (SIGSTOP) in that phase. It runs
// in slow motion, a few milliseconds at a time, so that a phase shorter than
// the progress line's redrawing still shows, and the program is found where
// the line says.
bool stopAt(QProcess& p, int master, const QByteArray& phase, QByteArray& seen) {
    const pid_t cli = pid_t(p.processId());
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        ::kill(cli, SIGCONT);
        QThread::msleep(3);
        ::kill(cli, SIGSTOP);
        for (QByteArray more; !(more = readSome(master, 5)).isEmpty();) seen += more;
        if (seen.contains(phase)) return true;
        if (p.waitForFinished(0)) return false;
    }
    return false;
}

void generate(const QString& database, const QString& cnpj, const QString& station, const QString& account, const QString& scale) {
    demo::DemoOptions o;
    o.database = database;
    o.scale = *demo::Scale::fromText(scale);
    o.seed = 3;
    o.exercise = 2024;
    o.quarter = 1;
    o.accountName = account;
    o.cnpj = cnpj;
    o.station = station;
    o.cutOver = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    demo::generateDemo(o);
}

}  // namespace

class TstRunKilled : public QObject {
    Q_OBJECT

    SpareServer server;
    // The pharmacy before any run, on the shared server, copied for each case.
    std::optional<TestDatabase> suite, work;
    QStringList othersBefore;
    QStringList storeBefore;  // the rows of the store's last run, before the interrupted one
    QHash<QString, QStringList> uninterrupted;  // routine: the store's rows it wrote

    Installation install() { return Installation(server.copyOf(*suite), server.copyOf(*work), server.host()); }

private slots:
    void initTestCase() {
        QVERIFY(server.running());
        suite.emplace(TestDatabase::suite());
        work.emplace(TestDatabase::workArea());
        generate(suite->database(), kLoja, QStringLiteral("01"), account(), QStringLiteral("300"));
        // Another store of the suite, with a ledger, balance and acquisitions of its own.
        generate(suite->database(), kOther, QStringLiteral("02"), QStringLiteral("outra.conta"), QStringLiteral("40"));
        suite->fill({{"ESTDET", {"LOJA", "CODIGO", "COMPONENTE", "DATA", "QDE", "SALDOFINAL"}, {{kOther, "9", "OUTRA", QDate(2024, 1, 3), 1.5, 2}}},
                     {"SALDODET", {"LOJA", "CODIGO", "COMPONENTE", "SALDOFINAL"}, {{kOther, "9", "OUTRA", 2}}},
                     {"BSPOES", {"LOJA", "DCB", "COMPONENTE", "ESTOQUEFINAL"}, {{kOther, "01234", "OUTRA", "2,0000"}}},
                     {"BSPOAQUI", {"LOJA", "DCB", "COMPONENTE", "QDECOMPRADA"}, {{kOther, "01234", "OUTRA", 1.5}}}});
        othersBefore = rowsOf(*suite, kWorkTables, Stores::AllBut, kLoja);
        QCOMPARE(othersBefore.size(), 4);
        // What the store's last run left, which an interrupted run must leave whole.
        suite->fill({{"ESTDET", {"LOJA", "CODIGO", "COMPONENTE", "DATA", "QDE", "SALDOANTERIOR", "SALDOFINAL"},
                      {{kLoja, "8", "ANTIGA", QDate(2023, 12, 3), -1.5, 3, 1.5}, {kLoja, "8", "ANTIGA", QDate(2023, 12, 4), 1, 1.5, 2.5}}},
                     {"SALDODET", {"LOJA", "CODIGO", "COMPONENTE", "SALDOFINAL"}, {{kLoja, "8", "ANTIGA", 2.5}}},
                     {"BSPOES", {"LOJA", "DCB", "COMPONENTE", "ESTOQUEFINAL"}, {{kLoja, "04321", "ANTIGA", "2,5000"}}},
                     {"BSPOAQUI", {"LOJA", "DCB", "COMPONENTE", "QDECOMPRADA"}, {{kLoja, "04321", "ANTIGA", 1}}}});
        storeBefore = rowsOf(*suite, kWorkTables, Stores::Only, kLoja);
        QCOMPARE(storeBefore.size(), 5);

        Installation at = install();
        for (const QString routine : {"balanco", "aquisicoes"}) {
            const Finished f = runCli(at, command(routine, at), kLogin);
            QVERIFY2(ranToItsEnd(f.status), qPrintable(f.err));
            uninterrupted[routine] = rowsOf(at.db, writtenBy(routine), Stores::Only, kLoja);
        }
        QVERIFY(uninterrupted[QStringLiteral("balanco")].size() > 100);
        QVERIFY(!uninterrupted[QStringLiteral("aquisicoes")].isEmpty());
    }

    void init() {
        if (!server.running()) QVERIFY(server.start());
    }

    void killedDuringTheRoutine_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("phase");  // the progress text at which the kill comes
        QTest::addColumn<bool>("server");    // the server killed, else the command
        QTest::addColumn<bool>("back");      // the server started again before the command goes on
        for (const bool server : {true, false}) {
            const char* whom = server ? "server" : "command";
            auto row = [&](const char* where) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1 killed, %2").arg(QString::fromLatin1(whom), QString::fromUtf8(where))));
            };
            // Each phase is on the progress line as soon as it opens: the
            // orders' own texts come and go faster than the line is redrawn.
            row("balance, exits from orders") << "balanco" << "Pesquisando pedidos" << server << false;
            row("balance, daily balances") << "balanco" << "Calculando Saldos Di" << server << false;
            row("balance, writing the ledger") << "balanco" << "Gravando estoque detalhado" << server << false;
            // Its purchases are read too fast to catch: the kill comes as it begins.
            row("acquisitions") << "aquisicoes" << "O Balanço de Aquisições será montado" << server << false;
        }
        // Back before the command goes on: the transactions under way went
        // with the server, so the command stops as when it stays away.
        QTest::newRow("server killed and back, exits from orders") << "balanco" << "Pesquisando pedidos" << true << true;
        QTest::newRow("server killed and back, writing the ledger") << "balanco" << "Gravando estoque detalhado" << true << true;
    }
    void killedDuringTheRoutine() {
        QFETCH(QString, routine);
        QFETCH(QString, phase);
        QFETCH(bool, server);
        QFETCH(bool, back);
        Installation at = install();
        // The progress line shows on a terminal only.
        PseudoTerminal terminal;
        QVERIFY(!terminal.slave.isEmpty());
        QProcess p;
        p.setStandardErrorFile(terminal.slave);
        at.start(p, QStringLiteral("quenzo-cli"), command(routine, at), kLogin);
        ::kill(pid_t(p.processId()), SIGSTOP);
        p.closeWriteChannel();
        QByteArray seen;
        QVERIFY2(stopAt(p, terminal.master, phase.toUtf8(), seen), seen.constData());
        if (server) {
            QVERIFY(this->server.kill(SIGKILL));
            if (back) QVERIFY(this->server.start());
        } else {
            ::kill(pid_t(p.processId()), SIGKILL);
        }
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(p.processId()), SIGCONT);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("quenzo-cli hung without its server");
        }
        const qint64 took = clock.elapsed();
        for (QByteArray more; !(more = readSome(terminal.master, 100)).isEmpty();) seen += more;
        const QString said = QString::fromUtf8(seen + p.readAllStandardOutput());
        if (server) {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QVERIFY2(p.exitCode() == 1, qPrintable(said));
            QVERIFY2(took < 10000, qPrintable(QString::number(took)));
            // The link fails under a request, or an idle one is found dead and no server answers for a new one.
            static const QRegularExpression lost(QStringLiteral("Error (reading|writing) data (from|to) the connection\\.|"
                                                                "Unable to complete network request to host"));
            QVERIFY2(said.contains(lost), qPrintable(said));
            if (!back) QVERIFY(this->server.start());
        } else {
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(rowsOf(at.db, kWorkTables, Stores::Only, kLoja), storeBefore);
        QCOMPARE(rowsOf(at.db, kWorkTables, Stores::AllBut, kLoja), othersBefore);

        const Finished again = runCli(at, command(routine, at), kLogin);
        QVERIFY2(ranToItsEnd(again.status), qPrintable(again.err));
        QCOMPARE(rowsOf(at.db, writtenBy(routine), Stores::Only, kLoja), uninterrupted[routine]);
        QCOMPARE(rowsOf(at.db, kWorkTables, Stores::AllBut, kLoja), othersBefore);
    }
};

QTEST_GUILESS_MAIN(TstRunKilled)
#include "tst_runkilled.moc"
