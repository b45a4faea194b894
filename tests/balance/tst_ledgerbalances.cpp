// The ledger after a whole balance run: opening balances from the count at
// the period start, count adjustment rows, daily balances, and the balance
// lines they give.

#include "balancefixture.h"

#include <QTest>

using namespace quenzo;
using namespace quenzo::test;
using quenzo::data::Value;

namespace {

const QDate kFeb(2024, 2, 1);
// 39 characters: a description of 40 cut after it ends in a blank.
const QString kCloral = QStringLiteral("SOLUCAO DE HIDRATO DE CLORAL 10% XPT 1L");
QDate feb(int day) { return QDate(2024, 2, day); }
QDate mar(int day) { return QDate(2024, 3, day); }

// The walked rows: name, date, kind, quantity, balances, and the history of
// opening and count rows.
const QString kWalked = QStringLiteral(
    "COMPONENTE, DATA, ENTRADASAIDA, QDE, SALDOANTERIOR, SALDOFINAL, iif(coalesce(ENTRADASAIDA, 'Z') = 'Z', HISTORICO, '')");
const QString kLine = QStringLiteral(
    "COMPONENTE, UNIDADE, ESTOQUEINICIAL, QDEENTRADA, QDESAIDA, QDESAIDAPSIC, QDESAIDANPSIC, QDEPERDAS, ESTOQUEFINAL");

}  // namespace

class TstLedgerBalances : public QObject {
    Q_OBJECT

private slots:
    // One product (or two) through the whole run: the ledger as the walk
    // leaves it, and the form's line.
    void product_data() {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QStringList>("walked");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("the worked sequence")
            << Scenario()
                   .count(kStart, "M01", 10.0)
                   .dispense(feb(3), "MORFINA", 2.5)
                   .purchase(feb(5), "M01", "MORFINA", 4.0)
                   .count(feb(10), "M01", 11.0)
                   .dispense(feb(12), "MORFINA", 1.0)
                   .fill()
            << QStringList{"MORFINA | 2024-02-03 | Saida | -2.5 | 10 | 7.5 | ", "MORFINA | 2024-02-05 | Entrada | 4 | 7.5 | 11.5 | ",
                           "MORFINA | 2024-02-09 | Z | -0.5 | 11.5 | 11 | Perda medida em 09/02/2024",
                           "MORFINA | 2024-02-12 | Saida | -1 | 11 | 10 | "}
            // The count's difference is no movement of the form.
            << QStringList{"MORFINA | G | 10,0000 | 4,0000 | 3,5000 | 3,5000 | Zero | Zero | 10,5000"};

        QTest::newRow("counted in another unit: divided by the pair (register unit, counted unit)")
            << Scenario().count(kStart, "C01", 2000.0, "MG").dispense(feb(3), "CODEINA", 100.0).fill()
            << QStringList{"CODEINA | 2024-02-03 | Saida | -100 | 500 | 400 | "}
            << QStringList{"CODEINA | G | 500,0000 | Zero | 100,0000 | 100,0000 | Zero | Zero | 400,0000"};
        QTest::newRow("the opening count at 3 decimals, ties to even")
            << Scenario().count(kStart, "C01", 2.0005).dispense(feb(3), "CODEINA", 1.0).fill()
            << QStringList{"CODEINA | 2024-02-03 | Saida | -1 | 2 | 1 | "}
            << QStringList{"CODEINA | G | 2,0000 | Zero | 1,0000 | 1,0000 | Zero | Zero | 1,0000"};

        // An initial-balance row is in the register's unit, as the product's
        // other rows would be (the pair (G, MG) divides by 4 here); an empty
        // count gives none.
        QTest::newRow("counted without movements; an empty count; an uncontrolled product")
            << Scenario().count(kStart, "D01", 5.0, "MG").count(kStart, "F01", Value()).count(kStart, "K01", 3.0).fill()
            << QStringList{"CAFEINA | 2024-01-01 |  |  | 3 | 3 | Saldo Inicial", "DIAZEPAM | 2024-01-01 |  |  | 1.25 | 1.25 | Saldo Inicial"}
            << QStringList{"DIAZEPAM | G | 1,2500 | Zero | Zero | Zero | Zero | Zero | 1,2500"};

        QTest::newRow("empty counts and counts of 0 and below add no row; a count on the period end does")
            << Scenario()
                   .count(kStart, "M01", 10.0)
                   .dispense(kFeb, "MORFINA", 5.0)
                   .count(feb(15), "M01", 0.0)
                   .count(feb(20), "M01", Value())
                   .count(mar(1), "M01", -2.0)
                   .count(kEnd, "M01", 4.0)
                   .fill()
            << QStringList{"MORFINA | 2024-02-01 | Saida | -5 | 10 | 5 | ", "MORFINA | 2024-03-30 | Z | -1 | 5 | 4 | Perda medida em 30/03/2024"}
            << QStringList{"MORFINA | G | 10,0000 | Zero | 5,0000 | 5,0000 | Zero | Zero | 5,0000"};

        QTest::newRow("two count dates; a day's movements come before its count")
            << Scenario()
                   .count(kStart, "M01", 10.0)
                   .dispense(kFeb, "MORFINA", 1.0)
                   .count(feb(10), "M01", 12.0)
                   .dispense(mar(9), "MORFINA", 1.0)
                   .count(mar(10), "M01", 11.0)
                   .fill()
            << QStringList{"MORFINA | 2024-02-01 | Saida | -1 | 10 | 9 | ",
                           "MORFINA | 2024-02-09 | Z | 3 | 9 | 12 | Ajuste. Medido em 09/02/2024",
                           "MORFINA | 2024-03-09 | Saida | -1 | 12 | 11 | ",
                           "MORFINA | 2024-03-09 | Z | 0 | 11 | 11 | Ajuste. Medido em 09/03/2024"}
            << QStringList{"MORFINA | G | 10,0000 | Zero | 2,0000 | 2,0000 | Zero | Zero | 8,0000"};

        QTest::newRow("never counted: balances below zero, Zero on the form")
            << Scenario().count(kStart, "M01", 10.0).dispense(kFeb, "FENOBARBITAL", 3.0).dispense(feb(2), "FENOBARBITAL", 0.5).fill()
            << QStringList{"FENOBARBITAL | 2024-02-01 | Saida | -3 | 0 | -3 | ", "FENOBARBITAL | 2024-02-02 | Saida | -0.5 | -3 | -3.5 | ",
                           "MORFINA | 2024-01-01 |  |  | 10 | 10 | Saldo Inicial"}
            << QStringList{"FENOBARBITAL | G | Zero | Zero | 3,5000 | 3,5000 | Zero | Zero | Zero",
                           "MORFINA | G | 10,0000 | Zero | Zero | Zero | Zero | Zero | 10,0000"};

        // The first count opens the product in the register's unit.
        QTest::newRow("only count adjustments, the first in another unit")
            << Scenario().count(feb(10), "C01", 32.0, "MG").count(mar(10), "C01", 6.0).fill()
            << QStringList{"CODEINA | 2024-02-09 | Z | 8 | 8 | 8 | Qde medida em 09/02/2024",
                           "CODEINA | 2024-03-09 | Z | -2 | 8 | 6 | Perda medida em 09/03/2024"}
            << QStringList{"CODEINA | G | 8,0000 | Zero | Zero | Zero | Zero | Zero | 8,0000"};

        // Each name is a product of its own, with the opening count; the
        // count row takes the register's name, one of them.
        QTest::newRow("two names differing in case")
            << Scenario()
                   .count(kStart, "M01", 10.0)
                   .dispense(kFeb, "MORFINA", 1.0)
                   .purchase(feb(5), "M01", "Morfina", 4.0)
                   .count(mar(10), "M01", 12.0)
                   .fill()
            << QStringList{"MORFINA | 2024-02-01 | Saida | -1 | 10 | 9 | ",
                           "MORFINA | 2024-03-09 | Z | 3 | 9 | 12 | Ajuste. Medido em 09/03/2024",
                           "Morfina | 2024-02-05 | Entrada | 4 | 10 | 14 | "}
            << QStringList{"MORFINA | G | 10,0000 | Zero | 1,0000 | 1,0000 | Zero | Zero | 9,0000",
                           "Morfina | G | 10,0000 | 4,0000 | Zero | Zero | Zero | Zero | 14,0000"};
        // The server takes names that differ only by trailing blanks as one,
        // and interleaves their rows by date: so do the walks. A purchase's
        // description cut to 40 characters after a blank names the same
        // product; the line takes the name of the product's first row.
        QTest::newRow("a name with trailing blanks between the product's rows")
            << Scenario()
                   .registered({"X01", kCloral, "G", "S", "12345", nullptr})
                   .count(kStart, "X01", 10.0)
                   .dispense(feb(3), kCloral, 1.0)
                   .purchase(feb(5), "X01", kCloral + " FRASCO AMBAR", 4.0)
                   .dispense(feb(7), kCloral, 1.0)
                   .count(mar(10), "X01", 11.0)
                   .fill()
            << QStringList{kCloral + " | 2024-02-03 | Saida | -1 | 10 | 9 | ", kCloral + "  | 2024-02-05 | Entrada | 4 | 9 | 13 | ",
                           kCloral + " | 2024-02-07 | Saida | -1 | 13 | 12 | ",
                           kCloral + " | 2024-03-09 | Z | -1 | 12 | 11 | Perda medida em 09/03/2024"}
            << QStringList{kCloral + " | G | 10,0000 | 4,0000 | 2,0000 | 2,0000 | Zero | Zero | 12,0000"};
        QTest::newRow("a name with trailing blanks first")
            << Scenario()
                   .registered({"X01", kCloral, "G", "S", "12345", nullptr})
                   .count(kStart, "X01", 10.0)
                   .purchase(feb(2), "X01", kCloral + " FRASCO AMBAR", 4.0)
                   .dispense(feb(3), kCloral, 1.0)
                   .fill()
            << QStringList{kCloral + "  | 2024-02-02 | Entrada | 4 | 10 | 14 | ", kCloral + " | 2024-02-03 | Saida | -1 | 14 | 13 | "}
            << QStringList{kCloral + "  | G | 10,0000 | 4,0000 | 1,0000 | 1,0000 | Zero | Zero | 13,0000"};

        // The count at the period start is the opening stock even when a
        // later count comes before the product's first movement: that count
        // is an adjustment from the opening, like any other.
        QTest::newRow("counted at the start, counted again before the first movement")
            << Scenario().count(kStart, "M01", 10.0).count(feb(10), "M01", 11.0).dispense(feb(12), "MORFINA", 1.0).fill()
            << QStringList{"MORFINA | 2024-02-09 | Z | 1 | 10 | 11 | Ajuste. Medido em 09/02/2024",
                           "MORFINA | 2024-02-12 | Saida | -1 | 11 | 10 | "}
            << QStringList{"MORFINA | G | 10,0000 | Zero | 1,0000 | 1,0000 | Zero | Zero | 9,0000"};
        QTest::newRow("counted at the start in another unit, then a loss found by a count")
            << Scenario().count(kStart, "C01", 2000.0, "MG").count(feb(10), "C01", 450.0).dispense(feb(12), "CODEINA", 50.0).fill()
            << QStringList{"CODEINA | 2024-02-09 | Z | -50 | 500 | 450 | Perda medida em 09/02/2024",
                           "CODEINA | 2024-02-12 | Saida | -50 | 450 | 400 | "}
            << QStringList{"CODEINA | G | 500,0000 | Zero | 50,0000 | 50,0000 | Zero | Zero | 450,0000"};

        // Without a count at the period start the opening pass leaves the
        // balances before the rows empty.
        QTest::newRow("several names, none the register's: the count row takes the first")
            << Scenario().purchase(feb(5), "M01", "Morfina", 4.0).dispense(feb(6), "morfina", 1.0).count(mar(10), "M01", 2.0).fill()
            << QStringList{"Morfina | 2024-02-05 | Entrada | 4 |  | 4 | ",
                           "Morfina | 2024-03-09 | Z | -2 | 4 | 2 | Perda medida em 09/03/2024",
                           "morfina | 2024-02-06 | Saida | -1 |  | -1 | "}
            << QStringList{"Morfina | G | Zero | 4,0000 | Zero | Zero | Zero | Zero | 4,0000",
                           "morfina | G | Zero | Zero | 1,0000 | 1,0000 | Zero | Zero | Zero"};
    }
    void product() {
        QFETCH(Fill, fill);
        BalanceRun r(fill);
        r.go();
        QTEST(r.walked(kWalked), "walked");
        QTEST(r.lines(kLine), "lines");
        QVERIFY(!r.view.consistencyShown);
    }

    // A quantity in a unit the conversions lack (or hold with a divisor of
    // 0) is summed unconverted, as the rules say, and the pair is listed
    // once, in the order met, as the conversions table needs it, for the
    // pharmacist to add.
    void unitsWithoutConversion() {
        BalanceRun r(Scenario()
                         .count(kStart, "C01", 7.0, "UI")
                         .dispense(feb(3), "CODEINA", 1.0)
                         .dispense(feb(4), "CODEINA", 2.0, "KG")
                         .rows({nfiscal({{"01", 90, feb(5), "NF90", "F1", feb(5)}}),
                                  compras({{"01", 90, feb(5), "NF90", "F1", "CODEINA", "C01", "FORN", "L1", 3.0, "UI"}})})
                         .fill());
        r.go();
        QCOMPARE(r.walked(kWalked), (QStringList{"CODEINA | 2024-02-03 | Saida | -1 | 7 | 6 | ", "CODEINA | 2024-02-04 | Saida | -2 | 6 | 4 | ",
                                                 "CODEINA | 2024-02-05 | Entrada | 3 | 4 | 7 | "}));
        QCOMPARE(r.lines(kLine), QStringList{"CODEINA | G | 7,0000 | 3,0000 | 3,0000 | 3,0000 | Zero | Zero | 7,0000"});
        QCOMPARE(r.view.consistency.mid(kHeader.size()),
                 (QStringList{"", "   CONVERSÕES DE UNIDADE NÃO CADASTRADAS", "   (origem → destino; quantidades somadas sem conversão)",
                              "   ----------------------------------", "KG → G com divisor 0 (1 lançamento)", "G → UI (2 lançamentos)"}));
        QVERIFY(r.view.consistencyShown);
    }

    // A count whose code the register lacks adds no row and is listed under
    // its code; one whose register name is empty adds none either.
    void countsWithoutAProduct() {
        BalanceRun r(Scenario()
                         .registered({"E01", "", "G", "S", nullptr, nullptr})
                         .count(kStart, "X99", 5.0)
                         .count(kStart, "E01", 5.0)
                         .count(feb(10), "Y77", 3.0)
                         .count(feb(10), "E01", 3.0)
                         .count(mar(10), "X99", 1.0)
                         .fill());
        r.go();
        QCOMPARE(r.walked(kWalked), QStringList());
        QCOMPARE(r.view.consistency, kHeader + QStringList({"Código X99", "Código Y77"}));
        QVERIFY(r.view.consistencyShown);
        QCOMPARE(r.sink.texts(), QStringList{"Não há movimentação no Primeiro trimestre."});
    }

    // A quarter's worth of movements, counts and names in another letter
    // case: every row of the store is written, other stores' rows stay.
    void aBusyQuarter() {
        Scenario c;
        c.count(kStart, "M01", 100.0).count(kStart, "C01", 40.0, "MG").count(kStart, "D01", 3.0);
        for (int day = 1; day <= 25; ++day) {
            c.dispense(feb(day), "MORFINA", 0.5 * day).dispense(feb(day), "CODEINA", 0.25).purchase(feb(day), "F01", "FENOBARBITAL", 1.0);
            if (day % 5 == 0) c.loss(feb(day), "MORFINA", 0.125).purchase(feb(day), "M01", "Morfina", 2.0);
        }
        c.count(feb(10), "M01", 50.0).count(feb(10), "F01", 9.0).count(mar(1), "C01", 4.0);
        Fill fill = c.fill();
        fill << TableRows{"SALDODET", {"LOJA", "CODIGO", "SALDOFINAL"}, {{kLoja, "M01", 1.0}, {kOtherLoja, "M01", 2.0}}};

        BalanceRun fast(fill);
        fast.go();
        const QStringList ledger = fast.walked(kWalked);
        QCOMPARE(ledger.size(), 25 * 3 + 5 * 2 + 3 + 1);  // movements, the count rows, D01's initial-balance row
        QCOMPARE(ledger.first(), QStringLiteral("CODEINA | 2024-02-01 | Saida | -0.25 | 10 | 9.75 | "));
        QCOMPARE(fast.lines(kLine).size(), 5);

        // The store's SALDODET rows are gone, another store's stay.
        QCOMPARE(fast.rows(QStringLiteral("select LOJA from SALDODET")), QStringList{kOtherLoja});

        // Each phase's gauge: the ledger's rows for the opening pass and the
        // daily balances (whose first row is not counted), the period
        // start's counts for the adjustments, which step per count of a
        // controlled product.
        // The writing, the ledger's rows a request at a time.
        QCOMPARE(fast.view.texts.mid(fast.view.texts.indexOf(QStringLiteral("Carregando Saldos Iniciais"))),
                 (QStringList{"Carregando Saldos Iniciais", "Carregando Saldos Parciais", "Calculando Saldos Diários",
                              "Gravando estoque detalhado"}));
        QCOMPARE(fast.view.gauges.mid(1), (QList<GaugeView::Gauge>{{85, 28}, {3, 3}, {89, 88}, {89, 89}}));
        QVERIFY(!fast.view.progressVisible);
    }
};

QTEST_GUILESS_MAIN(TstLedgerBalances)
#include "tst_ledgerbalances.moc"
