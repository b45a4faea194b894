// The ledger as the run builds it in memory: its order, agreeing with the
// order the server reads it back in, and the arithmetic of its walks, on
// plain rows without a database.

#include "balance/ledger.h"
#include "balance/phases.h"
#include "balance/runstate.h"
#include "data/connection.h"
#include "suiteof.h"
#include "support/recordingview.h"

#include <QTest>

#include <algorithm>

using namespace quenzo;
using namespace quenzo::balance;
using quenzo::data::Value;
using quenzo::test::Fill;

namespace {

const QString kLoja = QStringLiteral("12345678000199");
const QDate kDay(2024, 3, 10);

// A ledger row as the tables below write it: name, date, kind, history, quantity.
struct Written {
    QString substance;
    QDate date;
    Value direction, memo, quantity;
};
using Rows = QList<Written>;

std::vector<LedgerRow> rowsOf(const Rows& written) {
    const LedgerColumns columns;
    std::vector<LedgerRow> rows;
    for (const Written& w : written) {
        LedgerRow row;
        row.sequence = int(rows.size());
        columns.set(row, Col::Componente, w.substance);
        columns.set(row, Col::Data, w.date);
        columns.set(row, Col::EntradaSaida, w.direction);
        columns.set(row, Col::Historico, w.memo);
        columns.set(row, Col::Qde, w.quantity);
        rows.push_back(row);
    }
    return rows;
}

QString described(const Written& w) {
    return QStringLiteral("%1|%2|%3|%4|%5").arg(w.substance, w.date.toString(Qt::ISODate), w.direction.toString(), w.memo.toString(),
                                                w.quantity.isNull() ? QString() : QString::number(w.quantity.toDouble()));
}

QStringList inOrder(const Rows& written) {
    QStringList out;
    for (size_t i : ledgerOrder(rowsOf(written))) out << described(written[int(i)]);
    return out;
}

// A run on plain data: the register, and movements and counts given directly.
struct PlainRun {
    PlainRun() : s(run, view) {
        run.loja = kLoja;
        s.periodStart = QDate(2024, 1, 1);
        s.periodEnd = QDate(2024, 3, 31);
        s.lookups = Lookups({{"M01", {"M01", "MORFINA", "PSICO", "G", "S", 0, "0001", "A1"}},
                             {"C01", {"C01", "CODEINA", "MP", "G", "S", 0, "0002", "C1"}}},
                            {{"G", "MG", 1000.0}});  // counts in MG: divided by the pair (register unit, counted unit)
    }
    PlainRun& exit(int day, const QString& name, double q) {
        s.addMovement(QStringLiteral("Fórmula"), {{Col::Codigo, name.left(1) + QStringLiteral("01")}, {Col::Componente, name},
                                                  {Col::Data, QDate(2024, 2, day)}, {Col::Historico, QStringLiteral("Saída")},
                                                  {Col::EntradaSaida, QStringLiteral("Saida")}, {Col::Qde, -q}, {Col::QdeSaida, q}});
        return *this;
    }
    PlainRun& entry(int day, const QString& name, double q) {
        s.addMovement(QStringLiteral("Compra"), {{Col::Codigo, name.left(1) + QStringLiteral("01")}, {Col::Componente, name},
                                                 {Col::Data, QDate(2024, 2, day)}, {Col::Historico, QStringLiteral("Entrada")},
                                                 {Col::EntradaSaida, QStringLiteral("Entrada")}, {Col::Qde, q}, {Col::QdeEntrada, q}});
        return *this;
    }
    PlainRun& count(const QDate& d, const QString& code, double q, const QString& unit = QStringLiteral("G")) {
        (d == s.periodStart ? counts.atStart : counts.during).append({d, code, q, unit});
        return *this;
    }
    // Name, date, quantity, balances and the history of counted rows, in the ledger's order.
    QStringList walked() {
        ledger = ledgerOf(s, counts);
        QStringList out;
        for (size_t i : ledgerOrder(ledger)) {
            const LedgerRow& r = ledger[i];
            out << QStringLiteral("%1 %2 %3 %4→%5%6")
                       .arg(r.text(Col::Componente), r.date().toString(QStringLiteral("dd/MM")), QString::number(r.number(Col::Qde)),
                            QString::number(r.number(Col::SaldoAnterior)), QString::number(r.number(Col::SaldoFinal)),
                            r.text(Col::EntradaSaida) == u"Z" ? u' ' + r.text(Col::Historico) : QString());
        }
        return out;
    }

    RunValues run;
    test::RecordingView view;
    RunState s;
    StockCounts counts;
    std::vector<LedgerRow> ledger;
};

}  // namespace

class TstLedger : public QObject {
    Q_OBJECT

private slots:
    // Rows written in the order of the table come back in the order of the
    // expected indexes, whatever order they were made in.
    void order_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("expected");
        // A day: the opening balance, the movements by kind, history and
        // quantity, the count adjustment last.
        QTest::newRow("a day's rows") << Rows{{"P", kDay, "Z", "Ajuste de Estoque", 0.0},
                                             {"P", kDay, "Saida", "Pedido: 01.2", -1.0},
                                             {"P", kDay, {}, "Saldo Inicial", {}},
                                             {"P", kDay, "Saida", "Pedido: 01.1", -3.0},
                                             {"P", kDay, "Entrada", "NF: 1", 5.0},
                                             {"P", kDay, "Saida", "Pedido: 01.1", -2.0}}
                                      << QList<int>{2, 4, 3, 5, 1, 0};
        // An adjustment's history and quantity are rewritten later: two of a
        // day keep the order they were made in.
        QTest::newRow("adjustments of a day") << Rows{{"P", kDay, "Z", "Perda medida", -1.0}, {"P", kDay, "Z", "Ajuste de Estoque", 3.0}}
                                              << QList<int>{0, 1};
        // By their Windows-1252 bytes: capitals before small letters, an
        // accented letter after Z.
        QTest::newRow("names as the server sorts them")
            << Rows{{"ÉTER", kDay, "Saida", "x", -1.0}, {"morfina", kDay, "Saida", "x", -1.0}, {"MORFINA", kDay, "Saida", "x", -1.0}}
            << QList<int>{2, 1, 0};
        // Trailing blanks do not count: the two names' rows come by date.
        QTest::newRow("a name with a trailing blank")
            << Rows{{"X ", kDay.addDays(2), "Saida", "b", -1.0}, {"X", kDay.addDays(3), "Saida", "c", -1.0}, {"X", kDay, "Saida", "a", -1.0}}
            << QList<int>{2, 0, 1};
        QTest::newRow("dates before kinds") << Rows{{"P", kDay, {}, "Saldo Inicial", {}}, {"P", kDay.addDays(-1), "Z", "Ajuste", 0.0}}
                                            << QList<int>{1, 0};
    }
    void order() {
        QFETCH(Rows, rows);
        QFETCH(QList<int>, expected);
        QStringList wanted;
        for (int i : expected) wanted << described(rows[i]);
        QCOMPARE(inOrder(rows), wanted);
        // Made in the other order, the same ledger but for rows equal in everything that orders them.
        Rows reversed = rows;
        std::reverse(reversed.begin(), reversed.end());
        if (QTest::currentDataTag() != QByteArray("adjustments of a day")) QCOMPARE(inOrder(reversed), wanted);
    }

    // The server reads the ledger back in the order the run walked it, on
    // either kind of suite database, rows written in the order they were made.
    void serverReadsTheSameOrder_data() {
        order_data();
    }
    void serverReadsTheSameOrder() {
        QFETCH(Rows, rows);
        for (const QString charset : {"WIN1252", "NONE"}) {
            test::TableRows estdet{"ESTDET", {"LOJA", "COMPONENTE", "DATA", "ENTRADASAIDA", "HISTORICO", "QDE"}, {}};
            for (const Written& w : rows) estdet.rows.append({kLoja, w.substance, w.date, w.direction, w.memo, w.quantity});
            const test::TestDatabase db = test::suiteOf(charset, {estdet});
            data::Connection c(db.params());
            QStringList read;
            for (const data::Row& r :
                 c.query(QStringLiteral("select COMPONENTE, DATA, ENTRADASAIDA, HISTORICO, QDE from ESTDET where LOJA = ? order by ") +
                             ledgerOrderBy(),
                         {kLoja})
                     .rows)
                read << described({r[0].toString(), r[1].toDate(), r[2], r[3], r[4]});
            QCOMPARE(read, inOrder(rows));
        }
    }

    // The opening count, the running balances and the counts inside the
    // period, worked out on plain rows.
    void walks() {
        PlainRun worked;
        worked.count(QDate(2024, 1, 1), "M01", 10).exit(3, "MORFINA", 2.5).entry(5, "MORFINA", 4).count(QDate(2024, 2, 10), "M01", 11).exit(12, "MORFINA", 1);
        QCOMPARE(worked.walked(), (QStringList{"MORFINA 03/02 -2.5 10→7.5", "MORFINA 05/02 4 7.5→11.5",
                                               "MORFINA 09/02 -0.5 11.5→11 Perda medida em 09/02/2024", "MORFINA 12/02 -1 11→10"}));

        // Counted in milligrams, kept in grams; never counted: below zero.
        PlainRun converted;
        converted.count(QDate(2024, 1, 1), "C01", 2500, "MG").exit(1, "CODEINA", 1).exit(2, "MORFINA", 0.25);
        QCOMPARE(converted.walked(), (QStringList{"CODEINA 01/02 -1 2.5→1.5", "MORFINA 02/02 -0.25 0→-0.25"}));

        // A product that only has counts opens with the first: 3 decimals for
        // the walk's very first row, 4 for any later product's.
        PlainRun counted;
        counted.exit(1, "CODEINA", 1).count(QDate(2024, 2, 10), "M01", 2.00005).count(QDate(2024, 3, 10), "M01", 1);
        QCOMPARE(counted.walked(), (QStringList{"CODEINA 01/02 -1 0→-1", "MORFINA 09/02 2 2→2.00005 Qde medida em 09/02/2024",
                                                "MORFINA 09/03 -1 2→1 Perda medida em 09/03/2024"}));
    }

    // A movement the ledger cannot hold is listed and left out; a balance it
    // cannot hold stops the run, naming the row.
    void numbersBeyondTheLedger() {
        PlainRun r;
        r.exit(1, "MORFINA", 2e9).exit(2, "MORFINA", 1);
        QCOMPARE(r.s.movements.size(), size_t(1));
        QCOMPARE(r.s.failedWrites.size(), 1);
        QCOMPARE(r.s.failedWrites[0].error, QStringLiteral("o valor -2000000000 não cabe na coluna QDE (15 dígitos, 6 decimais)"));
        QCOMPARE(r.walked(), QStringList{"MORFINA 02/02 -1 0→-1"});

        PlainRun beyond;
        beyond.entry(1, "MORFINA", 6e8).entry(2, "MORFINA", 6e8);
        try {
            beyond.walked();
            QFAIL("the walk went on");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível gravar o saldo do estoque detalhado de MORFINA em 02/02/2024 (Entrada): o "
                                                 "valor 1200000000 não cabe na coluna SALDOFINAL (15 dígitos, 6 decimais).\r\rO cálculo do "
                                                 "balanço foi interrompido."));
        }
        QVERIFY(!beyond.view.progressVisible);
    }
};

QTEST_GUILESS_MAIN(TstLedger)
#include "tst_ledger.moc"
