// The data layer when its server crashes in the middle of the work and
// comes back: the
// work in flight fails with an error that says the link was lost, nothing
// hangs, and the same connection objects work again once the server answers.

#include "data/connection.h"
#include "support/spareserver.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

using namespace quenzo::data;
using quenzo::test::SpareServer;
using quenzo::test::TestDatabase;

namespace {

qint64 count(Connection& c) { return c.query(QStringLiteral("select count(*) from BSPOES")).rows.at(0).at(0).toInt(); }

}  // namespace

class TstLostLink : public QObject {
    Q_OBJECT

    SpareServer server;

private slots:
    void initTestCase() { QVERIFY(server.running()); }
    void init() {
        if (!server.running()) QVERIFY(server.start());
    }

    // The server crashes while a transaction of the connection is open.
    void lostInTheMiddleOfATransaction() {
        const TestDatabase db = server.copyOf(TestDatabase::suite());
        Connection c(db.params());
        Statement insert(c, QStringLiteral("insert into BSPOES (LOJA) values (?)"));
        insert.execute({QStringLiteral("antes")});
        Transaction t(c);
        insert.execute(t, {QStringLiteral("perdida")});
        QVERIFY(server.kill(SIGKILL));

        QElapsedTimer clock;
        clock.start();
        const auto lost = [&](auto&& step, const char* what) {
            try {
                step();
                QFAIL(qPrintable(QStringLiteral("%1 passed without its server").arg(what)));
            } catch (const ConnectionLost& e) {
                QVERIFY2(!e.message().isEmpty(), what);
            }
        };
        lost([&] { insert.execute(t, {QStringLiteral("depois")}); }, "a write");
        QVERIFY(!c.isOpen());
        // The transaction ended with the link, and says so.
        QVERIFY(!t.isActive());
        lost([&] { t.commit(); }, "the commit");
        // While the database is away, every use fails at once.
        lost([&] { count(c); }, "a query");
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        QVERIFY(server.start());
        QCOMPARE(count(c), 1);  // the transaction's row went with it
        insert.execute({QStringLiteral("de novo")});
        QCOMPARE(count(c), 2);
    }

    // A connection that was idle when the server went away and came back:
    // its first use works, prepared statements included.
    void idleConnectionWorksAfterARestart() {
        const TestDatabase db = server.copyOf(TestDatabase::suite());
        Connection c(db.params());
        Statement insert(c, QStringLiteral("insert into BSPOES (LOJA) values (?)"));
        insert.execute({QStringLiteral("antes")});
        QVERIFY(c.isOpen());
        QVERIFY(server.kill(SIGKILL));
        QVERIFY(server.start());
        insert.execute({QStringLiteral("depois")});
        QCOMPARE(count(c), 2);
    }

    // A transaction under way keeps its link: a restart in between is not
    // hidden by a fresh attachment for the statements that follow.
    void busyConnectionIsNotReopenedBehindItsTransaction() {
        const TestDatabase db = server.copyOf(TestDatabase::suite());
        Connection c(db.params());
        Transaction t(c);
        c.execute(QStringLiteral("insert into BSPOES (LOJA) values ('x')"));  // opens and ends one of its own
        QVERIFY(server.kill(SIGKILL));
        QVERIFY(server.start());
        try {
            count(c);
            QFAIL("a query ran on a new attachment while a transaction of the old one was open");
        } catch (const ConnectionLost& e) {
            // It names what was being run.
            QVERIFY2(e.statement().startsWith(QStringLiteral("select count(*)"), Qt::CaseInsensitive), qPrintable(e.statement()));
        }
        QVERIFY(!t.isActive());
        QCOMPARE(count(c), 1);
    }
};

QTEST_GUILESS_MAIN(TstLostLink)
#include "tst_lostlink.moc"
