// Stations running their routines at the same time on one suite database:
// stations of different stores, and two runs of one store.

#include "data/connection.h"
#include "demo/generator.h"
#include "demo/options.h"
#include "support/installation.h"
#include "support/testdb.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <list>
#include <map>

using namespace quenzo;
using data::Value;
using test::Installation;
using test::ranToItsEnd;
using test::TestDatabase;

namespace {

struct Store {
    QString cnpj, station, laboratory;
};

QString cnpj(const QString& twelveDigits) { return twelveDigits + demo::cnpjCheckDigits(twelveDigits); }

// Two stores whose stations run at once, and a third that runs nothing.
const Store kA{cnpj(QStringLiteral("112223330001")), QStringLiteral("01"), QStringLiteral("MATRIZ")};
const Store kB{cnpj(QStringLiteral("445556660001")), QStringLiteral("02"), QStringLiteral("FILIAL")};
const Store kC{cnpj(QStringLiteral("778889990001")), QStringLiteral("03"), QStringLiteral("CENTRO")};

const QStringList kLogin{"QUENZO_USUARIO=demo", "QUENZO_SENHA=demo"};
const QString kLedgerDelete = QStringLiteral("Delete from ESTDET");
const QString kLinesDelete = QStringLiteral("Delete from BSPOAQUI");

// What each routine rebuilds.
const QStringList kBalanceTables{"ESTDET", "BSPOES", "SALDODET"};
const QStringList kAcquisitionTables{"BSPOAQUI"};

QStringList routineArguments(const QString& routine, const QString& pdf) {
    if (routine == u"balanco") return {"balanco", "--de", "01/01/2024", "--ate", "31/03/2024", "--pdf", pdf};
    return {routine, "--pdf", pdf};
}

// A small quarter of each store's pharmacy, and rows a former run left for
// each: the routines delete them first, so that a test can hold them.
struct Suite : Installation {
    Suite() : Installation(test::Fill{}), secondWork(TestDatabase::workArea()) {
        secondWork.publishAs(QStringLiteral("C:\\velmora\\interfac02\\velmora.bd"));
        for (const Store& s : {kA, kB, kC}) {
            demo::DemoOptions o;
            o.database = db.database();
            o.scale = *demo::Scale::fromText(QStringLiteral("40"));
            o.seed = quint64(s.station.toInt());
            o.exercise = 2024;
            o.quarter = 1;
            o.accountName = QStringLiteral("estacao") + s.station;
            o.cnpj = s.cnpj;
            o.station = s.station;
            o.laboratory = s.laboratory;
            o.cutOver = demo::cutOverInsideQuarter(2024, 1);
            demo::generateDemo(o);
            db.fill({{"ESTDET", {"LOJA", "CODIGO", "COMPONENTE", "DATA", "HISTORICO", "QDE"},
                      {{s.cnpj, "999", "LINHA ANTIGA", QDate(2023, 5, 2), "Cálculo anterior", 1}}},
                     {"BSPOES", {"LOJA", "DCB", "COMPONENTE"}, {{s.cnpj, "00000", "LINHA ANTIGA"}}},
                     {"BSPOAQUI", {"LOJA", "DCB", "COMPONENTE", "NOTAFISCAL"}, {{s.cnpj, "00000", "LINHA ANTIGA", "1"}}}});
        }
    }

    // The programs started from now on take the station of `store`: they
    // all run under this account, which chooses the station at start-up.
    void stationOf(const Store& store) const {
        data::Connection(db.params())
            .execute(QStringLiteral("update ESTACOES set USUARIO = iif(ESTACAO = ?, ?, 'estacao' || ESTACAO)"),
                     {store.station, test::account()});
    }

    QProcess* start(const QString& routine) {
        QProcess* p = &processes.emplace_back();
        Installation::start(*p, QStringLiteral("quenzo-cli"), routineArguments(routine, newFolder()), kLogin);
        p->closeWriteChannel();
        return p;
    }
    test::Finished run(const QString& routine) { return test::runCli(*this, routineArguments(routine, newFolder()), kLogin); }
    QString newFolder() { return dir.filePath(QStringLiteral("pdf%1").arg(++folders)); }

    // The store's rows in the tables, as text, sorted: a row written twice
    // shows twice, and a running balance walked in another order differs.
    QStringList rows(const Store& store, const QStringList& tables) const {
        data::Connection c(db.params());
        QStringList out;
        for (const QString& table : tables) {
            for (const data::Row& r : c.query(QStringLiteral("select * from %1 where LOJA = ?").arg(table), {store.cnpj}).rows) {
                QStringList values;
                for (const Value& v : r) values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << table + u':' + values.join(u'|');
            }
        }
        out.sort();
        return out;
    }

    // Statements of other attachments running the SQL text that begins so;
    // one waiting on a lock counts.
    int running(const QString& sqlStart) const {
        return int(data::Connection(db.params())
                       .query(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                             "MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SQL_TEXT starting with ?"),
                              {sqlStart})
                       .rows.at(0)
                       .at(0)
                       .toInt());
    }

    TestDatabase secondWork;
    std::list<QProcess> processes;
    int folders = 0;
};

// Holds the rows a former run left for the stores, as a station writing
// them would: a run of those stores waits at its first delete until the
// holder ends.
struct Holder {
    Holder(const TestDatabase& db, const QList<Store>& stores) : connection(db.params()), transaction(connection) {
        for (const Store& s : stores)
            for (const QString& table : {QStringLiteral("ESTDET"), QStringLiteral("BSPOAQUI")})
                QCOMPARE(data::Statement(connection, QStringLiteral("update %1 set COMPONENTE = COMPONENTE where LOJA = ?").arg(table))
                             .execute(transaction, {s.cnpj}),
                         1);
    }
    data::Connection connection;
    data::Transaction transaction;
};

// The rows of the given tables among `rows`.
QStringList ofTables(const QStringList& rows, const QStringList& tables) {
    return rows.filter(QRegularExpression(QStringLiteral("^(%1):").arg(tables.join(u'|'))));
}

QString failure(QProcess& p) {
    const test::Finished f = test::finished(p);
    return QStringLiteral("status %1: %2").arg(f.status).arg(f.err);
}

}  // namespace

class TstConcurrent : public QObject {
    Q_OBJECT

    // Each store's rows after its routines ran alone, one after the other.
    std::map<QString, QStringList> alone_;
    QStringList untouched_;

private slots:
    void initTestCase() {
        Suite suite;
        untouched_ = suite.rows(kC, kBalanceTables + kAcquisitionTables);
        for (const Store& s : {kA, kB}) {
            suite.stationOf(s);
            for (const QString& routine : {QStringLiteral("balanco"), QStringLiteral("aquisicoes")}) {
                const test::Finished f = suite.run(routine);
                QVERIFY2(ranToItsEnd(f.status), qPrintable(f.err));
            }
            alone_[s.cnpj] = suite.rows(s, kBalanceTables + kAcquisitionTables);
            QVERIFY(alone_[s.cnpj].size() > 20);
        }
        QCOMPARE(suite.rows(kC, kBalanceTables + kAcquisitionTables), untouched_);
    }

    // Both routines of two stores at once, all four held at their first
    // delete and let go together: each waits, none fails, and each store
    // ends with the rows of its runs alone; the third store keeps its own.
    void storesAtOnce() {
        Suite suite;
        Holder holder(suite.db, {kA, kB});
        int started = 0;
        for (const Store& s : {kA, kB}) {
            suite.stationOf(s);
            suite.start(QStringLiteral("balanco"));
            suite.start(QStringLiteral("aquisicoes"));
            ++started;
            QTRY_COMPARE_WITH_TIMEOUT(suite.running(kLedgerDelete), started, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(suite.running(kLinesDelete), started, 30000);
        }
        holder.transaction.rollback();
        for (QProcess& p : suite.processes) {
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && ranToItsEnd(p.exitCode()), qPrintable(failure(p)));
        }
        for (const Store& s : {kA, kB}) QCOMPARE(suite.rows(s, kBalanceTables + kAcquisitionTables), alone_[s.cnpj]);
        QCOMPARE(suite.rows(kC, kBalanceTables + kAcquisitionTables), untouched_);
    }

    // A second run of a store while the first holds it stops at once with
    // a message and changes nothing; the first then ends as it would alone.
    void sameStoreTwice_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("firstDelete");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("err");
        QTest::newRow("balance") << "balanco" << kLedgerDelete << kBalanceTables
                                 << "Atenção!: O balanço desta loja já está sendo calculado em outra estação ou em outra janela do QUENZO.\n"
                                    "Aguarde o fim desse cálculo e calcule o balanço de novo. Nada foi alterado.\n"
                                    "O cálculo do balanço foi interrompido.\n";
        QTest::newRow("acquisitions") << "aquisicoes" << kLinesDelete << kAcquisitionTables
                                      << "O Balanço de Aquisições desta loja já está sendo montado em outra estação ou em outra janela do "
                                         "QUENZO.\nAguarde o fim dessa montagem e monte o balanço de novo. Nada foi alterado.\n";
    }
    void sameStoreTwice() {
        QFETCH(QString, routine);
        QFETCH(QString, firstDelete);
        QFETCH(QStringList, tables);
        Suite suite;
        suite.stationOf(kA);
        const QStringList before = suite.rows(kA, kBalanceTables + kAcquisitionTables);
        Holder holder(suite.db, {kA});
        QProcess* first = suite.start(routine);
        QTRY_COMPARE_WITH_TIMEOUT(suite.running(firstDelete), 1, 30000);

        const test::Finished second = suite.run(routine);
        QTEST(second.err, "err");
        QCOMPARE(second.status, 1);
        QCOMPARE(suite.rows(kA, kBalanceTables + kAcquisitionTables), before);

        holder.transaction.rollback();
        QVERIFY(first->waitForFinished(60000));
        QVERIFY2(ranToItsEnd(first->exitCode()), qPrintable(failure(*first)));
        QCOMPARE(suite.rows(kA, tables), ofTables(alone_[kA.cnpj], tables));
    }

    // A run killed while it holds the store leaves no lock behind: the
    // server drops it with the dead program's connection.
    void killedRunLeavesNoLock() {
        Suite suite;
        suite.stationOf(kA);
        Holder holder(suite.db, {kA});
        QProcess* first = suite.start(QStringLiteral("balanco"));
        QTRY_COMPARE_WITH_TIMEOUT(suite.running(kLedgerDelete), 1, 30000);
        kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        holder.transaction.rollback();

        const test::Finished again = suite.run(QStringLiteral("balanco"));
        QVERIFY2(ranToItsEnd(again.status), qPrintable(again.err));
        QCOMPARE(suite.rows(kA, kBalanceTables), ofTables(alone_[kA.cnpj], kBalanceTables));
    }
};

QTEST_GUILESS_MAIN(TstConcurrent)
#include "tst_concurrent.moc"
