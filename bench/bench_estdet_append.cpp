// Appends ledger rows to EstDet one post at a time, as the balance run does,
// each written at once in its own transaction and placed in the cache without
// reading the ledger again, and prints it beside the same number of plain
// single-row inserts, one commit each, on the same server.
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

QList<Value> rowValues(int i) {
    return {kLoja, QString::number(i % 300), QStringLiteral("COMPONENTE %1").arg(i % 300), QDate(2024, 1, 1).addDays(i % 90),
            QStringLiteral("Pedido: 01.%1").arg(i)};
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;

    const auto floorDb = quenzo::test::TestDatabase::durableSuite();
    Connection c(floorDb.params());
    Statement insert(c, QStringLiteral("insert into ESTDET (LOJA, CODIGO, COMPONENTE, UNIDADE, DATA, HISTORICO, ENTRADASAIDA, "
                                       "QDE, QDESAIDA) values (?, ?, ?, 'G', ?, ?, 'Saida', -0.125, 0.125)"));

    const auto appendDb = quenzo::test::TestDatabase::durableSuite();
    TDM dm(kLoja);
    dm.sqlcon1.setParams(appendDb.params());
    ResultSet& e = dm.EstDet;
    e.setCommandText(
        QStringLiteral("Select ") + table(u"ESTDET").columnList() + QStringLiteral(" from ESTDET where LOJA = ? order by COMPONENTE, DATA"),
        {kLoja});
    e.open();

    // Alternating blocks, so that whatever else the machine does weighs on both alike.
    double floor = 0, appended = 0;
    QElapsedTimer timer;
    constexpr int kBlock = 250;
    for (int done = 0; done < rows; done += kBlock) {
        const int end = std::min(rows, done + kBlock);
        timer.start();
        for (int i = done; i < end; ++i) insert.execute(rowValues(i));
        floor += seconds(timer);
        timer.restart();
        for (int i = done; i < end; ++i) {
            const QList<Value> v = rowValues(i);
            e.append();
            e.setValue(u"CODIGO", v[1]);
            e.setValue(u"COMPONENTE", v[2]);
            e.setValue(u"UNIDADE", "G");
            e.setValue(u"DATA", v[3]);
            e.setValue(u"HISTORICO", v[4]);
            e.setValue(u"ENTRADASAIDA", "Saida");
            e.setValue(u"QDE", -0.125);
            e.setValue(u"QDESAIDA", 0.125);
            e.post();
        }
        appended += seconds(timer);
    }
    if (e.recordCount() != rows) std::fprintf(stderr, "the cache holds %d rows of %d\n", e.recordCount(), rows);

    std::printf("%d single-row inserts, one commit each: %.2f s (%.3f ms per row)\n", rows, floor, 1000 * floor / rows);
    std::printf("%d ledger rows appended and posted: %.2f s (%.3f ms per row), ledger read %d time(s)\n", rows, appended,
                1000 * appended / rows, e.reads());
    std::printf("appends / inserts: %.2f\n", appended / floor);
    return 0;
}
