// Walks a 20,000-row ledger as the balance run does (edit, post, next: the
// balances of every row, the history of the count adjustments), each post
// written at once in its own transaction, and prints it beside the same
// number of single-row updates, one commit each, on the same server: the
// floor that writing every row on its own sets. The walk's cache stays as a
// re-read would leave it without reading the ledger again.
//
// Needs the tests' private Firebird server: scripts/bench runs it.

#include "data/datamodules.h"
#include "data/tables.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace quenzo::data;

namespace {

const QString kLoja = QStringLiteral("12345678000199");

void seed(const quenzo::test::TestDatabase& db, int rows) {
    Connection c(db.params());
    Transaction t(c);
    Statement insert(c, QStringLiteral("insert into ESTDET (LOJA, CODIGO, COMPONENTE, UNIDADE, DATA, HISTORICO, ENTRADASAIDA, "
                                       "QDE, QDESAIDA) values (?, ?, ?, 'G', ?, ?, ?, -0.125, 0.125)"));
    // One row in ten a count adjustment, whose history the walk rewrites.
    for (int i = 0; i < rows; ++i) {
        const bool adjustment = i % 10 == 9;
        insert.run(t, {kLoja, QString::number(i % 300), QStringLiteral("COMPONENTE %1").arg(i % 300), QDate(2024, 1, 1).addDays(i % 90),
                       adjustment ? QStringLiteral("Ajuste de Estoque") : QStringLiteral("Pedido: 01.%1").arg(i),
                       adjustment ? QStringLiteral("Z") : QStringLiteral("Saida")});
    }
    t.commit();
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;

    // The floor: one UPDATE of one row per commit, found by its row identity.
    const auto floorDb = quenzo::test::TestDatabase::durableSuite();
    seed(floorDb, rows);
    Connection c(floorDb.params());
    const ResultRows keys = c.query(QStringLiteral("select RDB$DB_KEY from ESTDET"));
    Statement update(c, QStringLiteral("update ESTDET set SALDOANTERIOR = ?, SALDOFINAL = ?, HISTORICO = ? where RDB$DB_KEY = ?"));

    const auto walkDb = quenzo::test::TestDatabase::durableSuite();
    seed(walkDb, rows);
    TDM dm(kLoja);
    dm.sqlcon1.setParams(walkDb.params());
    ResultSet& e = dm.EstDet;
    e.setCommandText(
        QStringLiteral("Select ") + table(u"ESTDET").columnList() + QStringLiteral(" from ESTDET where LOJA = ? order by COMPONENTE, DATA"),
        {kLoja});

    // The two run in alternating blocks, so that whatever else the machine
    // does weighs on both alike.
    double floor = 0, walked = 0;
    QElapsedTimer timer;
    timer.start();
    e.open();
    e.first();
    walked += seconds(timer);
    constexpr int kBlock = 250;
    for (int done = 0; done < rows; done += kBlock) {
        const int end = std::min(rows, done + kBlock);
        timer.restart();
        for (int i = done; i < end; ++i)
            update.execute({double(i), i + 0.5, QStringLiteral("Qde medida em %1").arg(i), keys.rows[size_t(i)][0]});
        floor += seconds(timer);
        timer.restart();
        for (int i = done; i < end && !e.eof(); ++i) {
            e.edit();
            e.setValue(u"SALDOANTERIOR", double(i));
            e.setValue(u"SALDOFINAL", i + 0.5);
            if (e.asString(u"ENTRADASAIDA") == u"Z") e.setValue(u"HISTORICO", QStringLiteral("Qde medida em %1").arg(i));
            e.post();
            e.next();
        }
        walked += seconds(timer);
    }
    if (!e.eof()) std::fprintf(stderr, "the walk did not reach the end of the ledger\n");

    std::printf("%d single-row updates, one commit each: %.2f s (%.3f ms per row)\n", rows, floor, 1000 * floor / rows);
    std::printf("walk of %d ledger rows (edit, post, next): %.2f s (%.3f ms per row), ledger read %d time(s)\n", rows, walked,
                1000 * walked / rows, e.reads());
    std::printf("walk / updates: %.2f (target at most 1.30)\n", walked / floor);
    return 0;
}
