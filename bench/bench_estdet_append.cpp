// Appends ledger rows to EstDet one post at a time, as the balance run does,
// and prints how the time grows with the number of rows. Each post writes
// its row at once; the re-read it owes is made when the ledger is next read.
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

double appendRows(int count) {
    const QString loja = QStringLiteral("12345678000199");
    const quenzo::test::TestDatabase db = quenzo::test::TestDatabase::durableSuite();
    TDM dm(loja);
    dm.sqlcon1.setParams(db.params());
    ResultSet& e = dm.EstDet;
    e.setCommandText(QStringLiteral("Select ") + table(u"ESTDET").columnList() +
                     QStringLiteral(" from ESTDET where LOJA = '") + loja + QStringLiteral("' order by COMPONENTE, DATA"));
    e.open();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        e.append();
        e.setValue(u"CODIGO", QString::number(i % 300));
        e.setValue(u"COMPONENTE", QStringLiteral("COMPONENTE %1").arg(i % 300));
        e.setValue(u"UNIDADE", "G");
        e.setValue(u"DATA", QDate(2024, 1, 1).addDays(i % 90));
        e.setValue(u"HISTORICO", QStringLiteral("Pedido: 01.%1").arg(i));
        e.setValue(u"ENTRADASAIDA", "Saida");
        e.setValue(u"QDE", -0.125);
        e.setValue(u"QDESAIDA", 0.125);
        e.post();
    }
    const int read = e.recordCount();  // the re-read owed by the last post
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (read != count) std::fprintf(stderr, "expected %d rows, read %d\n", count, read);
    return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::printf("%8s %10s %12s\n", "rows", "seconds", "ms per row");
    double base = 0;
    for (const int n : {2000, 20000}) {
        const double s = appendRows(n);
        std::printf("%8d %10.2f %12.3f\n", n, s, 1000.0 * s / n);
        if (n == 2000) base = s;
        else std::printf("time ratio for 10x the rows: %.1f (linear: 10)\n", s / base);
        std::fflush(stdout);
    }
    return 0;
}
