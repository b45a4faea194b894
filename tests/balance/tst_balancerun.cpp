/*
 * Runs the balance calculation against a filled suite database and checks the detailed stock
 * ledger (ESTDET), the balance lines (BSPOES), the status texts, gauge, messages and consistency
 * panel it leaves behind. Each case builds a Fill from kBase plus order, formula, item, invoice,
 * purchase and loss rows, then calls go() on a BalanceRun and reads the results back with
 * ledger(), lines() or raw queries. The period runs from kStart (01/01/2024) to kEnd (31/03/2024),
 * as the messages of runStopsBeforeWriting show. The last case exercises MissingList directly, the
 * list behind the panel's entries for unregistered descriptions.
 */
#include "routines/missinglist.h"
#include "balancefixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace quenzo;
using quenzo::data::Value;
using namespace quenzo::test;

namespace {

using Run = test::BalanceRun;
// Shared base rows: establishment, laboratory, register and period. Cases add their own rows on
// top with operator+.
const Fill kBase = balanceBase();

// Lets a case drop the establishment record or the store's laboratory rows while keeping the rest
// of the base.
Fill base(bool establishment = true, bool laboratory = true) { return balanceBase(establishment, laboratory); }

// The gauge of the first half of the run: orders and invoices, losses after them.
GaugeView::Gauge firstGauge(const Run& r) { return r.view.gauges.value(0); }

// Expected whenever no stock count exists at kStart. Lines are separated by a bare \r, and most
// cases expect it as the run's only message.
const QString kNoCountAtStart = QStringLiteral(
    "Não existe um balanço para a data 01/01/2024.\rO estoque detalhado pode não estar sendo \rmontado corretamente porque todos "
    "os saldos \riniciais estarão iguais a zero.");

}  // namespace

// Every slot builds a fresh BalanceRun, so no case depends on the database state another leaves.
class TstBalanceRun : public QObject {
    Q_OBJECT

private slots:
    // One formula line of one order: capsules, labels, correction factors,
    // packaging, units and the version cut-over decide the quantity.
    void formulaQuantity_data() {
        // The substance decides which register row, and so which correction factor, applies.
        QTest::addColumn<QString>("substance");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<Value>("capsulas");
        QTest::addColumn<Value>("rotulos");
        // Null means the formula line carries no factor of its own.
        QTest::addColumn<Value>("lineFactor");
        QTest::addColumn<QString>("group");
        // Order date and time; they are compared against the version cut-over, which rows 450 and
        // 452 place at 2024-01-10 14:30.
        QTest::addColumn<QDateTime>("orderNumber");
        // The ledger row's signed quantity, then its exit column; an exit is stored negative in
        // QDE.
        QTest::addColumn<QString>("expected");  // QDE | QDESAIDA

        // One date each side of the cut-over, well away from it, so only the factor rule differs
        // between rows.
        const QDateTime after = at(QDate(2024, 1, 11), 8), before = at(QDate(2024, 1, 9), 8);
        const Value none;
        // Traced: 0.5 g times 10 capsules times 2 labels gives 10, written as -10 in QDE and 10 in
        // QDESAIDA.
        QTest::newRow("after the cut-over: no factor") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << "" << after
                                                       << "-10.000000 | 10.000000";
        // Same line before the cut-over: the register's factor turns 10 into 15, so MORFINA's
        // factor here is 1.5.
        QTest::newRow("before: the register's factor") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << "" << before
                                                       << "-15.000000 | 15.000000";
        // A factor on the formula line takes precedence over the register's: 10 times 2.0 gives
        // 20.
        QTest::newRow("before: the line's factor first") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << Value(2.0) << ""
                                                         << before << "-20.000000 | 20.000000";
        QTest::newRow("after: the line's factor ignored") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << Value(2.0) << ""
                                                          << after << "-10.000000 | 10.000000";
        // CODEINA has no factor in the register, so before the cut-over it multiplies by 1 and
        // stays at 10.
        QTest::newRow("before: no factor counts 1") << "CODEINA" << "G" << 0.5 << Value(10) << Value(2) << none << "" << before
                                                    << "-10.000000 | 10.000000";
        // Zero, negative and null capsules all act as 1: 0.5 times 1 times 2 gives 1.
        QTest::newRow("no capsules count 1") << "CODEINA" << "G" << 0.5 << Value(0) << Value(2) << none << "" << after
                                             << "-1.000000 | 1.000000";
        QTest::newRow("negative capsules count 1") << "CODEINA" << "G" << 0.5 << Value(-3) << Value(2) << none << "" << after
                                                   << "-1.000000 | 1.000000";
        QTest::newRow("empty capsules count 1") << "CODEINA" << "G" << 0.5 << none << Value(2) << none << "" << after
                                                << "-1.000000 | 1.000000";
        // Zero or null labels act as 1: 0.5 times 10 times 1 gives 5.
        QTest::newRow("no labels count 1") << "CODEINA" << "G" << 0.5 << Value(10) << Value(0) << none << "" << after
                                           << "-5.000000 | 5.000000";
        QTest::newRow("empty labels count 1") << "CODEINA" << "G" << 0.5 << Value(10) << none << none << "" << after
                                              << "-5.000000 | 5.000000";
        // Negative labels are not replaced, so the sign flips: 0.5 times 10 times -2 gives -10 as
        // exit, which is +10 in QDE.
        QTest::newRow("negative labels stay") << "CODEINA" << "G" << 0.5 << Value(10) << Value(-2) << none << "" << after
                                              << "10.000000 | -10.000000";
        // The EMB group ignores capsules and multiplies by labels only. Before the cut-over: 0.5
        // times 2 times 1.5 gives 1.5.
        QTest::newRow("packaging before: per label, with factor") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << "EMB"
                                                                  << before << "-1.500000 | 1.500000";
        QTest::newRow("packaging after: per label") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << "EMB" << after
                                                    << "-1.000000 | 1.000000";
        // The group match is case-sensitive, so "emb" falls back to the capsule rule and gives 10.
        QTest::newRow("packaging only in capitals") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << "emb" << after
                                                    << "-10.000000 | 10.000000";
        // 500 mg converted to the register's grams is 0.5; times 10 times 2 gives 10.
        QTest::newRow("line unit converted to the register's") << "CODEINA" << "MG" << 500.0 << Value(10) << Value(2) << none << ""
                                                               << after << "-10.000000 | 10.000000";
        // Without a conversion row for UI, the quantity passes through unconverted: 3 times 1
        // times 1.
        QTest::newRow("no conversion row: unconverted") << "CODEINA" << "UI" << 3.0 << Value(1) << Value(1) << none << "" << after
                                                        << "-3.000000 | 3.000000";
        // A conversion row whose divisor is 0 is treated like no conversion, so 2 KG stays 2.
        QTest::newRow("divisor 0: unconverted") << "CODEINA" << "KG" << 2.0 << Value(1) << Value(1) << none << "" << after
                                                << "-2.000000 | 2.000000";
        // One minute either side of 14:30 switches between the factor (15) and no factor (10).
        QTest::newRow("a minute before the cut-over") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << ""
                                                      << at(QDate(2024, 1, 10), 14, 29) << "-15.000000 | 15.000000";
        QTest::newRow("at the cut-over") << "MORFINA" << "G" << 0.5 << Value(10) << Value(2) << none << ""
                                         << at(QDate(2024, 1, 10), 14, 30) << "-10.000000 | 10.000000";
        // Both rows produce a value exactly halfway between two written values; per their names,
        // the half goes to the even digit, giving 0.0012 and 0.0014.
        QTest::newRow("tie kept at the even digit") << "FENOBARBITAL" << "G" << 0.01 << Value(1) << Value(1) << none << "" << before
                                                    << "-0.001200 | 0.001200";
        QTest::newRow("tie away from the odd digit") << "FENITOINA" << "G" << 0.01 << Value(1) << Value(1) << none << "" << before
                                                     << "-0.001400 | 0.001400";
    }
    void formulaQuantity() {
        QFETCH(QString, substance);
        QFETCH(QString, unit);
        QFETCH(double, quantity);
        QFETCH(Value, capsulas);
        QFETCH(Value, rotulos);
        QFETCH(Value, lineFactor);
        QFETCH(QString, group);
        QFETCH(QDateTime, orderNumber);
        QFETCH(QString, expected);
        // One order in the store's laboratory with one formula (number 0, no book) and one line,
        // so the ledger holds exactly one row.
        Run r(kBase + Fill{pedidos({{"01", 1, orderNumber.date(), orderNumber.time(), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, capsulas, rotulos}}),
                           compedid({{"01", 1, 1, 1, substance, unit, quantity, group, lineFactor}})});
        r.go();
        // QDE and QDESAIDA are compared as the ledger stores them, with six decimals and a dot.
        QCOMPARE(r.ledger(QStringLiteral("QDE, QDESAIDA")), QStringList{expected});
    }

    // One row of each kind, every column the run writes.
    void ledgerRowsOfEachKind() {
        // 38 characters; both the FORNECEDOR column and the history's parenthesis keep the first
        // 30.
        const QString supplier = QStringLiteral("DISTRIBUIDORA DE INSUMOS FARMACEUTICOS");  // 38: kept to 30
        // Exactly 30 characters, so LOTE holds it whole and the history has to be cut.
        const QString lot = QString(30, u'L');
        // The 15-character code is written to the ledger as 13 characters, and the group "PSICO"
        // as "PSI", as the expected rows show.
        Run r(kBase + Fill{{"COMPONEN", {"CODIGO", "COMPONENTE", "GRUPO", "UNID", "CONTROLADA"}, {{"ABCDEFGHIJKLMNO", "CLONAZEPAM", "PSICO", "G", "S"}}},
                           pedidos({{"01", 7, QDate(2024, 1, 20), QTime(9, 0), "PEDIDO", "LAB1"},
                                   {"02", 8, QDate(2024, 2, 3), QTime(9, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 7, 2, 0, nullptr, 30, 1}, {"01", 7, 3, 123, "A12", 1, 1}}),
                           compedid({{"01", 7, 2, 1, "CLONAZEPAM", "G", 0.01, "PSICO", nullptr},
                                       {"01", 7, 3, 1, "MORFINA", "G", 0.25, nullptr, nullptr}}),
                           itens({{"02", 8, "P1", "DIAZEPAM", "MG", 10.0, "S"}}),
                           nfiscal({{"01", 1, QDate(2024, 2, 5), "0000012345", "F001", QDate(2024, 2, 9)}}),
                           compras({{"01", 1, QDate(2024, 2, 5), "0000012345", "F001", "MORFINA", "M01", supplier, lot, 12.5, "G"}}),
                           perdas({{"01", 1, at(QDate(2024, 3, 2), 10), "MORFINA", 0.3, "G", "Frasco quebrado", "LAB1"}})});
        r.go();
        // Traced: "NF: 0000012345 Lote: " is 21 characters, the lot 30, then " (" and the start of
        // the supplier, so the 60-character cut falls inside the supplier name.
        const QString purchaseMemo = (QStringLiteral("NF: 0000012345 Lote: ") + lot + QStringLiteral(" (") + supplier.left(30) + u')').left(60);
        // Covers one formula without a book number, one formula with a book (history "Fórmula 123
        // do Livro A12"), one order item, one purchase, one loss. Formula rows write an empty
        // FORMAFARMA; the others leave it null.
        QCOMPARE(r.ledger(QStringLiteral("CODIGO, COMPONENTE, UNIDADE, GRUPO, coalesce(FORMAFARMA, 'vazio'), DATA, HISTORICO, "
                                         "ENTRADASAIDA, QDE, QDEENTRADA, QDESAIDA, QDEPERDA, FORNECEDOR, LOTE")),
                 (QStringList{
                     "ABCDEFGHIJKLM | CLONAZEPAM | G | PSI |  | 2024-01-20 | Fórmula: 2 do Pedido: 01.7 | Saida | -0.300000 |  | 0.300000 |  |  | ",
                     "M01 | MORFINA | G | PSI |  | 2024-01-20 | Fórmula 123 do Livro A12 | Saida | -0.250000 |  | 0.250000 |  |  | ",
                     "D01 | DIAZEPAM | G | MP | vazio | 2024-02-03 | Pedido: 02.8 | Saida | -2.500000 |  | 2.500000 |  |  | ",
                     "M01 | MORFINA | G | PSI | vazio | 2024-02-09 | " + purchaseMemo + " | Entrada | 12.500000 | 12.500000 |  |  | " +
                         supplier.left(30) + " | " + lot,
                     "M01 | MORFINA | G | PSI | vazio | 2024-03-02 | Frasco quebrado | Saida | -0.300000 |  |  | 0.300000 |  | ",
                 }));
        // Proves the history was actually truncated at 60 rather than merely short.
        QCOMPARE(purchaseMemo.size(), 60);
        // Two orders and one invoice make the maximum; the loss after them
        // leaves the gauge at it.
        QCOMPARE(firstGauge(r), (GaugeView::Gauge{3, 3}));
        // The only message is the missing-count warning; success is otherwise silent.
        QCOMPARE(r.sink.texts(), QStringList{kNoCountAtStart});
        // With nothing unregistered or refused, the panel keeps just its header and stays hidden.
        QVERIFY(!r.view.consistencyShown);
        QCOMPARE(r.view.consistency, kHeader);
        // The progress display is hidden again once the run ends.
        QVERIFY(!r.view.progressVisible);
    }

    // Orders of other types are not walked; orders of other laboratories are
    // counted on the gauge but write nothing and leave the status text alone.
    void ordersOfTheLaboratory_data() {
        QTest::addColumn<QString>("defaultLab");
        QTest::addColumn<bool>("tablab");
        QTest::addColumn<QStringList>("walked");
        // With no default laboratory, the store's TABLAB laboratory LAB1 decides; "Pedido" matches
        // the type like "PEDIDO", while "LAB1 " with a trailing space does not match.
        QTest::newRow("the store's laboratory") << "" << true << QStringList{"01.1", "01.2"};
        // A default laboratory takes precedence over the store's own, so only the LAB2 order is
        // walked.
        QTest::newRow("the default laboratory") << "LAB2" << true << QStringList{"01.4"};
        // With neither a default nor a TABLAB row, only the order with a null laboratory is
        // walked.
        QTest::newRow("no laboratory at all: orders without one") << "" << false << QStringList{"01.5"};
    }
    void ordersOfTheLaboratory() {
        QFETCH(QString, defaultLab);
        QFETCH(bool, tablab);
        QFETCH(QStringList, walked);
        const QDate d(2024, 2, 1);
        // Orders 1 to 6 fall in the period with different types and laboratories; order 9 is in
        // April, past kEnd.
        Fill fill = base(true, tablab) + Fill{pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"},
                                         {"01", 2, d, QTime(8, 0), "Pedido", "LAB1"},
                                         {"01", 3, d, QTime(8, 0), "ORCAMEN", "LAB1"},
                                         {"01", 4, d, QTime(8, 0), "PEDIDO", "LAB2"},
                                         {"01", 5, d, QTime(8, 0), "PEDIDO", nullptr},
                                         {"01", 6, d, QTime(8, 0), "PEDIDO", "LAB1 "},
                                         {"01", 9, QDate(2024, 4, 1), QTime(8, 0), "PEDIDO", "LAB1"}})};
        // Each order gets one formula line whose quantity equals its number, so any wrong walk
        // would show up as a wrong row.
        for (int n : {1, 2, 3, 4, 5, 6, 9}) {
            fill += pediform({{"01", n, 1, 0, nullptr, 1, 1}});
            fill += compedid({{"01", n, 1, 1, "MORFINA", "G", double(n), nullptr, nullptr}});
        }
        Run r(fill);
        // Set after construction but before go(), which reads it.
        r.run.defaultLaboratory = defaultLab;
        r.go();

        // The status texts follow a fixed sequence: search orders, one "Pedido" text per walked
        // order, then purchases, losses, partial balances, daily balances, writing.
        QStringList texts{"Pesquisando pedidos"}, historicos;
        for (const QString& order : walked) {
            texts << QStringLiteral("Pedido ") + order;
            historicos << QStringLiteral("Fórmula: 1 do Pedido: ") + order;
        }
        texts << "Pesquisando compras" << "Pesquisando perdas" << "Carregando Saldos Parciais" << "Calculando Saldos Diários"
              << "Gravando estoque detalhado";
        QCOMPARE(r.view.texts, texts);
        QCOMPARE(r.ledger(QStringLiteral("HISTORICO")), historicos);
        // Every order of the period counts, the one of another type included;
        // the gauge passes each order of type PEDIDO.
        QCOMPARE(firstGauge(r), (GaugeView::Gauge{6, 5}));
    }

    // A period of many orders is read in stretches of whole days: every
    // order of the laboratory is walked once, whichever stretch holds it.
    void manyOrders() {
        // Empty tables whose rows are appended below.
        TableRows orders = pedidos({}), forms = pediform({}), lines = compedid({}), its = itens({});
        int walked = 0;
        double exits = 0;
        for (int n = 0; n < 1500; ++n) {
            // Three days of 600, 600 and 300 orders, so several stretches of whole days are needed
            // to read them.
            const QDate day = QDate(2024, 2, 1).addDays(n < 600 ? 0 : n < 1200 ? 1 : 2);
            // One order in seven (n % 7 == 3) belongs to LAB2 and must be counted but not walked.
            const bool ours = n % 7 != 3;
            orders.rows.append({"01", n, day, QTime(9, 0), "PEDIDO", ours ? "LAB1" : "LAB2"});
            // Quantities are multiples of 0.25 from 0.25 to 2.0, so the double sum is exact and
            // can be compared with QCOMPARE.
            const double quantity = 0.25 * (n % 8 + 1);
            // Every tenth order goes through an item instead of a formula, so both paths are
            // exercised across stretches.
            if (n % 10 == 0) {
                its.rows.append({"01", n, "P", "DIAZEPAM", "G", quantity, "S"});
            } else {
                forms.rows.append({"01", n, 1, 0, nullptr, 1, 1});
                lines.rows.append({"01", n, 1, 1, "MORFINA", "G", quantity, nullptr, nullptr});
            }
            // Expected figures, accumulated only for LAB1 orders.
            if (ours) ++walked, exits += quantity;
        }
        Run r(kBase + Fill{orders, forms, lines, its});
        r.go();
        // A separate connection reads the ledger, independent of the run's own helpers.
        const data::Row totals =
            data::Connection(r.db.params()).query(QStringLiteral("select count(*), sum(QDESAIDA) from ESTDET where LOJA = ?"), {kLoja}).rows.at(0);
        // One ledger row per walked order shows that no order was skipped or repeated at a stretch
        // boundary.
        QCOMPARE(totals[0].toInt(), walked);
        QCOMPARE(totals[1].toDouble(), exits);
        QCOMPARE(r.view.texts.filter(QRegularExpression(QStringLiteral("^Pedido 01\\.\\d+$"))).size(), walked);
        // All 1500 orders are of type PEDIDO and in the period, so the gauge reaches its maximum
        // whatever the laboratory.
        QCOMPARE(firstGauge(r), (GaugeView::Gauge{1500, 1500}));
    }

    // An order with formulas is walked through its formulas only; an order
    // without them through its items, whose own CONTROLADA decides and whose
    // quantity is converted from the register unit to the item's; a converted
    // item is labelled with the register's unit.
    void formulasOrItems() {
        const QDate d(2024, 2, 1);
        // Order 1 has a formula and an item; order 2 has items only.
        Run r(kBase + Fill{pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"}, {"01", 2, d, QTime(9, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 1, 1}}),
                           compedid({{"01", 1, 1, 1, "MORFINA", "G", 1.0, nullptr, nullptr}}),
                           itens({{"01", 1, "P0", "DIAZEPAM", "G", 7.0, "S"},
                                  {"01", 2, "P1", "DIAZEPAM", "MG", 10.0, "S"},
                                  {"01", 2, "P2", "Diazepam", "G", 1.23, "s"},
                                  {"01", 2, "P3", "DIAZEPAM", "G", 5.0, "N"},
                                  {"01", 2, "P4", "DIAZEPAM", "G", 5.0, nullptr},
                                  {"01", 2, "P5", "CAFEINA", "G", 2.0, "Sim"},
                                  {"01", 2, "P6", "DIAZEPAM", "MG", 0.01, "S"},
                                  {"01", 2, "P7", "", "G", 9.0, "S"},
                                  {"01", 2, "P8", "ITEM SEM CADASTRO", "G", 9.0, "N"}})});
        r.go();
        // Kept: P1 (10 MG written as 2.5 G), P2 ("s" counts, description kept as written), P5
        // ("Sim" counts even for CAFEINA), P6 (0.01 MG written as 0.002 G). Dropped: P3 "N", P4
        // null, P7 empty description, P8 "N".
        QCOMPARE(r.ledger(QStringLiteral("HISTORICO, COMPONENTE, UNIDADE, QDE, QDESAIDA")),
                 (QStringList{"Fórmula: 1 do Pedido: 01.1 | MORFINA | G | -1.000000 | 1.000000",
                              "Pedido: 01.2 | DIAZEPAM | G | -2.500000 | 2.500000",
                              "Pedido: 01.2 | Diazepam | G | -1.230000 | 1.230000",
                              "Pedido: 01.2 | CAFEINA | G | -2.000000 | 2.000000",
                              "Pedido: 01.2 | DIAZEPAM | G | -0.002000 | 0.002000"}));
        // The uncontrolled, unregistered P8 is the only one listed as a missing description; the
        // empty P7 is not listed.
        QCOMPARE(r.view.consistency, kHeader + QStringList{"ITEM SEM CADASTRO"});
        QVERIFY(r.view.consistencyShown);
    }

    // Purchase lines are found by their code; the gauge counts invoices.
    void purchases() {
        // Invoices 1 and 2 enter within the period; invoice 3 is issued on 03-30 but enters on
        // 04-01, past kEnd.
        Run r(kBase + Fill{nfiscal({{"01", 1, QDate(2024, 2, 5), "NF1", "F1", QDate(2024, 2, 10)},
                                     {"01", 2, QDate(2024, 2, 6), "NF2", "F1", QDate(2024, 2, 11)},
                                     {"01", 3, QDate(2024, 3, 30), "NF3", "F1", QDate(2024, 4, 1)}}),
                           compras({{"01", 1, QDate(2024, 2, 5), "NF1", "F1", "MORFINA CLORIDRATO", "M01", "FORN", "L1", 3.0, "G"},
                                      {"01", 2, QDate(2024, 2, 5), "NF1", "F1", "MORFINA", "M01", "FORN", "L2", 0.002, "KG"},
                                      {"01", 3, QDate(2024, 2, 5), "NF1", "F1", "DIAZEPAM", "D01", "FORN", "L3", 5.0, "UN"},
                                      {"01", 4, QDate(2024, 2, 5), "NF1", "F1", "CAFEINA", "K01", "FORN", "L4", 1.0, "G"},
                                      {"01", 5, QDate(2024, 2, 5), "NF1", "F1", "PRODUTO SEM CADASTRO", "X99", "FORN", "L5", 1.0, "G"},
                                      {"01", 6, QDate(2024, 2, 5), "NF1", "F2", "MORFINA", "M01", "OUTRO", "L6", 1.0, "G"},
                                      {"01", 7, QDate(2024, 3, 30), "NF3", "F1", "MORFINA", "M01", "FORN", "L7", 1.0, "G"}})});
        r.go();
        // Rows are dated by the invoice's entry date (02-10), not its issue date. Traced: 0.002 KG
        // becomes 2 G; 5 UN has no conversion and is taken as 5. The supplier's description is
        // kept in COMPONENTE.
        QCOMPARE(r.ledger(QStringLiteral("CODIGO, COMPONENTE, UNIDADE, DATA, HISTORICO, QDE, QDEENTRADA")),
                 (QStringList{"M01 | MORFINA CLORIDRATO | G | 2024-02-10 | NF: NF1 Lote: L1 (FORN) | 3.000000 | 3.000000",
                              "M01 | MORFINA | G | 2024-02-10 | NF: NF1 Lote: L2 (FORN) | 2.000000 | 2.000000",
                              "D01 | DIAZEPAM | G | 2024-02-10 | NF: NF1 Lote: L3 (FORN) | 5.000000 | 5.000000"}));
        // The entry under the supplier's description is in the ledger but not
        // on the form, a unit without conversion was taken as it is, and the
        // panel says both.
        QCOMPARE(r.view.consistency, kHeader + QStringList({"PRODUTO SEM CADASTRO", "", "   CONVERSÕES DE UNIDADE NÃO CADASTRADAS",
                                                           "   (origem → destino; quantidades somadas sem conversão)",
                                                           "   ----------------------------------", "G → UN (1 lançamento)", "", "   NÃO INCLUÍDOS NO BALANÇO",
                                                           "   ----------------------------------",
                                                           "MORFINA CLORIDRATO - não está no cadastro de componentes (código M01)"}));
        // Two invoices fall in the period and both are passed; the line-level skips leave the
        // gauge alone.
        QCOMPARE(firstGauge(r), (GaugeView::Gauge{2, 2}));
    }

    // Losses of the store's laboratory over the whole period, its last day
    // to midnight included.
    void losses_data() {
        // Whether the store has its laboratory row in TABLAB.
        QTest::addColumn<bool>("tablab");
        QTest::addColumn<QStringList>("expected");
        // Kept: the loss at kStart 00:00, the one at 15:00 on kEnd, and 1 MG written as 0.25 G.
        // Excluded: the previous and next period, LAB2, uncontrolled CAFEINA, and the loss with no
        // laboratory.
        QTest::newRow("the store's laboratory")
            << true
            << QStringList{"2024-01-01 | Inicio | -2.000000 | 2.000000", "2024-02-01 | Em MG | -0.250000 | 0.250000",
                           "2024-03-31 | Ultimo dia | -1.000000 | 1.000000"};
        // Without the store's laboratory, only the loss with an empty laboratory is taken; the
        // LAB1 losses are dropped.
        QTest::newRow("a store without a laboratory") << false << QStringList{"2024-02-02 | Sem laboratorio | -4.000000 | 4.000000"};
    }
    void losses() {
        QFETCH(bool, tablab);
        QFETCH(QStringList, expected);
        Run r(base(true, tablab) + Fill{perdas({{"01", 1, at(kEnd, 15), "MORFINA", 1.0, "G", "Ultimo dia", "LAB1"},
                                                {"01", 2, at(kStart, 0), "MORFINA", 2.0, "G", "Inicio", "LAB1"},
                                                {"01", 3, at(kEnd.addDays(1), 0), "MORFINA", 3.0, "G", "Proximo periodo", "LAB1"},
                                                {"01", 4, at(kStart.addDays(-1), 23, 59), "MORFINA", 3.0, "G", "Periodo anterior", "LAB1"},
                                                {"01", 5, at(QDate(2024, 2, 1), 9), "MORFINA", 3.0, "G", "Outro laboratorio", "LAB2"},
                                                {"01", 6, at(QDate(2024, 2, 1), 9), "CAFEINA", 3.0, "G", "Nao controlada", "LAB1"},
                                                {"01", 7, at(QDate(2024, 2, 1), 10), "MORFINA", 1.0, "MG", "Em MG", "LAB1"},
                                                {"01", 8, at(QDate(2024, 2, 2), 9), "MORFINA", 4.0, "G", "Sem laboratorio", ""}})});
        // Losses ignore the default laboratory, unlike orders; with LAB2 as default, the LAB2 loss
        // is still dropped.
        r.run.defaultLaboratory = QStringLiteral("LAB2");  // not the losses' laboratory
        r.go();
        QCOMPARE(r.ledger(QStringLiteral("DATA, HISTORICO, QDE, QDEPERDA")), expected);
        // Zero maximum and zero value: losses move no gauge, yet their rows are written.
        QCOMPARE(firstGauge(r), (GaugeView::Gauge{0, 0}));  // no orders, no invoices: losses still walked
        QVERIFY(!r.view.progressVisible);
    }

    // A description missing many times is listed once; every stored entry is
    // listed as stored, 40 characters included; quotes break no look-up.
    void missingDescriptionsListed() {
        // Despite the name, the string is 39 characters long; the next line asserts this.
        const QString forty = QStringLiteral("SOLUCAO DE HIDROXIDO DE POTASSIO 10% 1L");
        QCOMPARE(forty.size(), 39);
        // 41 characters; its first 40 are what the line carries and what the panel must show
        // whole.
        const QString fortyOne = forty + QStringLiteral("XY");
        const QDate d(2024, 2, 1);
        // "tintura d'ópio" misses three times (two formula lines and a loss), and its apostrophe
        // must survive the look-up.
        Run r(kBase + Fill{pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"}, {"01", 2, d, QTime(8, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 1, 1}, {"01", 2, 1, 0, nullptr, 1, 1}}),
                           compedid({{"01", 1, 1, 1, "tintura d'ópio", "G", 1.0, nullptr, nullptr},
                                       {"01", 1, 1, 2, fortyOne.left(40), "G", 1.0, nullptr, nullptr},
                                       {"01", 2, 1, 1, "tintura d'ópio", "G", 1.0, nullptr, nullptr},
                                       {"01", 2, 1, 2, "MORFINA", "G", 1.0, nullptr, nullptr}}),
                           perdas({{"01", 1, at(d, 9), "tintura d'ópio", 1.0, "G", "x", "LAB1"},
                                   {"01", 2, at(d, 9), "", 1.0, "G", "sem descricao", "LAB1"}})});
        r.go();
        // Each distinct description once, in first-miss order, the empty one last.
        QCOMPARE(r.view.consistency, kHeader + QStringList({"tintura d'ópio", fortyOne.left(40), QString()}));
        QVERIFY(r.view.consistencyShown);
        // Only MORFINA is registered, so unmatched lines leave no ledger rows.
        QCOMPARE(r.ledger(QStringLiteral("COMPONENTE")), QStringList{"MORFINA"});
    }

    // A row the ledger does not take is listed under its own heading and the
    // run goes on with the rows after it.
    void rowsThatCannotBeWritten() {
        const QDate d(2024, 2, 1);
        // A register row for RECUSADO, so its loss passes the look-up and reaches the insert.
        Run r(kBase + Fill{{"COMPONEN", {"CODIGO", "COMPONENTE", "UNID", "CONTROLADA"}, {{"R01", "RECUSADO", "G", "S"}}},
                           pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 1000, 1}}),
                           compedid({{"01", 1, 1, 1, "MORFINA", "G", 1e11, nullptr, nullptr},
                                       {"01", 1, 1, 2, "CODEINA", "G", 0.5, nullptr, nullptr}}),
                           perdas({{"01", 1, at(d, 9), "RECUSADO", 1.0, "G", "Vencido", "LAB1"},
                                   {"01", 2, at(d, 10), "MORFINA", 2.0, "G", "Derramado", "LAB1"}})});
        // The check constraint refuses only the RECUSADO loss, so failures come from two different
        // causes.
        r.execute(QStringLiteral("alter table ESTDET add constraint CK_ESTDET_TESTE check (COMPONENTE <> 'RECUSADO')"));
        r.go();
        // The rows after each failure are still written, in the same run.
        QCOMPARE(r.ledger(QStringLiteral("COMPONENTE, QDE")), (QStringList{"CODEINA | -500.000000", "MORFINA | -2.000000"}));
        const QStringList lines = r.view.consistency;
        // kHeader is 3 lines; then a blank and a three-line heading, then one line per refused
        // row.
        QCOMPARE(lines.mid(0, 7), kHeader + QStringList({QString(), "   MOVIMENTOS NÃO GRAVADOS", "   NO ESTOQUE DETALHADO",
                                                         "   ----------------------------------"}));
        QCOMPARE(lines.size(), 9);
        // A failure line names the kind and date, the component and the history, then the
        // database's words, naming the column.
        QVERIFY2(lines[7].startsWith(QStringLiteral("Fórmula de 01/02/2024: MORFINA - Fórmula: 1 do Pedido: 01.1 - o valor")), qPrintable(lines[7]));
        QVERIFY2(lines[7].contains(QStringLiteral("QDE")), qPrintable(lines[7]));
        // The database's message is flattened to one line, and the constraint name is kept.
        QVERIFY2(lines[8].startsWith(QStringLiteral("Perda de 01/02/2024: RECUSADO - Vencido - ")), qPrintable(lines[8]));
        QVERIFY2(lines[8].contains(QStringLiteral("CK_ESTDET_TESTE")) && !lines[8].contains(u'\n'), qPrintable(lines[8]));
        QVERIFY(r.view.consistencyShown);
    }

    // The store's old ledger is replaced, other stores' rows stay, and a
    // second run leaves the same ledger.
    void otherStoresAndRunningTwice() {
        const QDate d(2024, 2, 1);
        // The store's LINHA ANTIGA row must disappear; the other store's -9 row must survive both
        // runs.
        Run r(kBase + Fill{{"ESTDET", {"LOJA", "COMPONENTE", "QDE"}, {{kOtherLoja, "MORFINA", -9.0}, {kLoja, "LINHA ANTIGA", -1.0}}},
                           pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 2, 1}}),
                           compedid({{"01", 1, 1, 1, "MORFINA", "G", 1.0, nullptr, nullptr}}),
                           nfiscal({{"01", 1, d, "NF1", "F1", d}}),
                           compras({{"01", 1, d, "NF1", "F1", "MORFINA", "M01", "FORN", "L1", 3.0, "G"}}),
                           perdas({{"01", 1, at(d, 9), "MORFINA", 1.0, "G", "x", "LAB1"}})});
        const QString all =
            QStringLiteral("COMPONENTE, DATA, HISTORICO, ENTRADASAIDA, QDE, QDEENTRADA, QDESAIDA, QDEPERDA, SALDOANTERIOR, SALDOFINAL");
        const QString line = QStringLiteral("COMPONENTE, QDEENTRADA, QDESAIDA, QDEPERDAS, ESTOQUEFINAL");
        r.go();
        QStringList first = r.ledger(all);
        // One row each for the formula exit (1.0 times 2 capsules), the purchase (3) and the loss
        // (1).
        QCOMPARE(first.size(), 3);
        const QStringList firstLines = r.lines(line);
        // Traced: no opening stock, plus 3, minus 2, minus 1, closes at 0, written as "Zero".
        QCOMPARE(firstLines, QStringList{"MORFINA | 3,0000 | 2,0000 | 1,0000 | Zero"});
        r.go();
        QStringList second = r.ledger(all);
        // Row order is not compared across runs, only content, so both lists are sorted.
        first.sort();
        second.sort();
        QCOMPARE(second, first);
        QCOMPARE(r.lines(line), firstLines);
        QCOMPARE(r.ledger(QStringLiteral("COMPONENTE, QDE"), kOtherLoja), (QStringList{"MORFINA | -9.000000"}));
    }

    // While a run writes, every other reader sees the store's previous
    // ledger and balance lines, whole; once it ends, the new ones.
    void othersSeeThePreviousRowsUntilTheEnd() {
        const QDate d(2024, 2, 1);
        Scenario c;
        // 150 exits spread over 40 days, enough rows for several write requests.
        for (int n = 0; n < 150; ++n) c.dispense(d.addDays(n % 40), QStringLiteral("MORFINA"), 0.5);
        // Old ledger and balance rows that other readers must keep seeing until the run commits.
        Run r(c.rows({{"ESTDET", {"LOJA", "COMPONENTE", "QDE"}, {{kLoja, "ANTIGA", -1.0}, {kLoja, "ANTIGA", -2.0}}},
                        {"BSPOES", {"LOJA", "COMPONENTE"}, {{kLoja, "ANTIGA"}}}})
                  .fill());
        const QStringList ledgerBefore = r.ledger(QStringLiteral("COMPONENTE, QDE"));
        const QStringList linesBefore = r.lines(QStringLiteral("COMPONENTE"));
        int looked = 0;
        // Called while the run pumps events; checks are made only once the status says it is
        // writing the ledger.
        r.view.onPump = [&] {
            if (r.view.texts.isEmpty() || r.view.texts.last() != u"Gravando estoque detalhado") return;
            ++looked;
            // ledger() and lines() read through another connection, so they see only committed
            // data.
            QCOMPARE(r.ledger(QStringLiteral("COMPONENTE, QDE")), ledgerBefore);
            QCOMPARE(r.lines(QStringLiteral("COMPONENTE")), linesBefore);
        };
        r.go();
        // Traced: 150 rows in requests of 64 make 64, 64 and 22, so at least three pumps during
        // writing.
        QVERIFY(looked >= 3);  // after each request of 64 rows, and on
        QCOMPARE(r.ledger(QStringLiteral("COMPONENTE")).size(), 150);
        QCOMPARE(r.lines(QStringLiteral("COMPONENTE")), QStringList{"MORFINA"});
    }

    // Without the establishment record the run says so and still builds the ledger.
    void withoutEstablishmentRecord() {
        // base(false) drops the DADOSGER record; one loss is enough to give a ledger row and a
        // balance line.
        Run r(base(false) + Fill{perdas({{"01", 1, at(QDate(2024, 2, 1), 9), "MORFINA", 1.0, "G", "x", "LAB1"}})});
        r.go();
        // The establishment error comes first, numbered (1), then the usual missing-count warning;
        // neither stops the run.
        QCOMPARE(r.sink.texts(), (QStringList{"(1) Erro na tabela DADOSGER. CNPJ 12345678000199 não encontrado.", kNoCountAtStart}));
        QCOMPARE(r.ledger(QStringLiteral("COMPONENTE")), QStringList{"MORFINA"});
        // Without a form kind, the quarterly form.
        QCOMPARE(r.reports.runs.size(), 1);
        // With no record, no form kind is known, and the quarterly form object runs.
        QCOMPARE(r.reports.runs[0].object, QStringLiteral("rvprjctBSPOESt"));
    }

    // Quotes in the store code and its laboratory break no statement.
    void storeCodeWithAQuote() {
        // The apostrophe in the store code, and in the laboratory below, must pass through every
        // statement that uses them as values.
        const QString loja = QStringLiteral("1234567800019'");
        const QDate d(2024, 2, 1);
        // An annual establishment record keyed by the quoted code, so the report choice proves the
        // look-up worked.
        Run r(kBase + Fill{{"DADOSGER", {"CGC", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{loja, "Anual", nullptr}}},
                           {"TABLAB", {"LABORATORIO", "LOJA"}, {{"LAB'Q", loja}}},
                           {"ESTDET", {"LOJA", "COMPONENTE"}, {{loja, "LINHA ANTIGA"}}},
                           pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB'Q"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 1, 1}}),
                           compedid({{"01", 1, 1, 1, "MORFINA", "G", 1.0, nullptr, nullptr}}),
                           perdas({{"01", 1, at(d, 9), "MORFINA", 1.0, "G", "Perda", "LAB'Q"}})});
        // Replaces the fixture's store for this run only.
        r.run.loja = loja;
        r.go();
        QCOMPARE(r.sink.texts(), QStringList{kNoCountAtStart});
        QCOMPARE(r.reports.runs.size(), 1);
        // Only the annual form object ends in "An", so this proves DADOSGER was found under the
        // quoted code.
        QCOMPARE(r.reports.runs[0].object, QStringLiteral("rvprjctBSPOESAn"));
        QCOMPARE(r.rows(QStringLiteral("select COMPONENTE, QDESAIDA, QDEPERDAS from BSPOES where LOJA = ?"), {loja}),
                 QStringList{"MORFINA | 1,0000 | 1,0000"});
        // Two rows and no LINHA ANTIGA: the old ledger was cleared under the quoted code too.
        QCOMPARE(r.ledger(QStringLiteral("COMPONENTE, HISTORICO"), loja),
                 (QStringList{"MORFINA | Fórmula: 1 do Pedido: 01.1", "MORFINA | Perda"}));
    }

    // A ledger that cannot be cleared or opened, or a period not set or
    // ending before it starts, stops the run before any row is written.
    void runStopsBeforeWriting_data() {
        QTest::addColumn<QString>("sabotage");
        // Whether PERIODO gets a row at all; a null QDate writes NULL into the column.
        QTest::addColumn<bool>("periodRow");  // PERIODO has a row, with these dates (invalid: NULL)
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Empty when the run must stop without a message box.
        QTest::addColumn<QString>("message");  // the start of the message box, if any
        // The text of the Error thrown out of go().
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("ledgerAfter");
        const QString stopped = QStringLiteral("O cálculo do balanço foi interrompido.");
        // The trigger raises an exception on delete, so clearing the old ledger fails and LINHA
        // ANTIGA stays.
        QTest::newRow("ledger cannot be cleared")
            << "create trigger TR_ESTDET_TESTE for ESTDET before delete as begin exception E_ESTDET_TESTE; end" << true << kStart << kEnd
            << "Não foi possível apagar o estoque detalhado anterior desta loja (tabela ESTDET).\r\rClasse: EDatabaseError\rMensagem: "
            << stopped << QStringList{"LINHA ANTIGA"};
        // Dropping a column the run reads makes opening the ledger fail after it has been cleared.
        QTest::newRow("ledger cannot be opened")
            << "alter table ESTDET drop FORMAFARMA" << true << kStart << kEnd
            << "Não foi possível abrir a tabela \"DM.EstDet.db\" de HARVANE.\rA tabela deve estar em uso no momento.\r\rClasse: EDatabaseError\rMensagem: "
            << stopped << QStringList{};
        const QString notSet = QStringLiteral("Não há um período gravado: informe a Data Inicial e a Data Final.");
        // A missing row, null dates and a null end all give the same message, with no message box.
        QTest::newRow("no period row") << "" << false << QDate() << QDate() << "" << notSet << QStringList{"LINHA ANTIGA"};
        QTest::newRow("no dates") << "" << true << QDate() << QDate() << "" << notSet << QStringList{"LINHA ANTIGA"};
        QTest::newRow("no end") << "" << true << kStart << QDate() << "" << notSet << QStringList{"LINHA ANTIGA"};
        // Swapped dates: the message gives the end first, then the start.
        QTest::newRow("end before start")
            << "" << true << kEnd << kStart << ""
            << "O período do balanço termina (01/01/2024) antes de começar (31/03/2024): informe a Data Inicial e a Data Final."
            << QStringList{"LINHA ANTIGA"};
    }
    void runStopsBeforeWriting() {
        QFETCH(QString, sabotage);
        QFETCH(bool, periodRow);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QStringList, ledgerAfter);
        // The third argument supplies the PERIODO table in place of the base period, or leaves it
        // empty.
        Run r(kBase + Fill{{"ESTDET", {"LOJA", "COMPONENTE"}, {{kLoja, "LINHA ANTIGA"}}},
                           perdas({{"01", 1, at(QDate(2024, 2, 1), 9), "MORFINA", 1.0, "G", "x", "LAB1"}})},
              QStringLiteral("WIN1252"), periodRow ? Fill{{"PERIODO", {"DATAINICIAL", "DATAFINAL"}, {{start, end}}}} : Fill{});
        // Created in every case, so the trigger in the first row can raise it.
        r.execute(QStringLiteral("create exception E_ESTDET_TESTE 'apagar recusado'"));
        if (!sabotage.isEmpty()) r.execute(sabotage);
        // go() must throw; reaching the next line fails the case.
        try {
            r.go();
            QFAIL("the run went on");
        } catch (const Error& e) {
            QCOMPARE(e.message(), error);
        }
        if (message.isEmpty()) {
            QVERIFY(r.sink.messages.isEmpty());
        } else {
            QCOMPARE(r.sink.messages.size(), 1);
            QCOMPARE(r.sink.messages[0].caption, QStringLiteral("Atenção!"));
            QVERIFY2(r.sink.messages[0].text.startsWith(message), qPrintable(r.sink.messages[0].text));
            // The database's own text follows the fixed start, so the box must be longer.
            QVERIFY(r.sink.messages[0].text.size() > message.size());  // the database's own words follow
        }
        // After an alter, the ledger's columns differ from what ledger() expects, so the ledger is
        // not checked.
        if (!sabotage.startsWith(u"alter")) QCOMPARE(r.ledger(QStringLiteral("COMPONENTE")), ledgerAfter);
        // Even on a thrown stop, the progress display ends hidden.
        QVERIFY(!r.view.progressVisible);
    }

    // Names with accents and apostrophes travel intact through a run on
    // either kind of suite database.
    void accentedNames_data() {
        // WIN1252 is the suite's script charset and NONE that of old databases; see suiteOf.
        QTest::addColumn<QString>("charset");
        QTest::newRow("WIN1252") << "WIN1252";
        QTest::newRow("NONE") << "NONE";
    }
    void accentedNames() {
        QFETCH(QString, charset);
        const QDate d(2024, 2, 1);
        // A register with an accented upper-case name (lower-case ó inside) and one with an
        // apostrophe.
        Run r(kBase + Fill{{"COMPONEN",
                            {"CODIGO", "COMPONENTE", "UNID", "CONTROLADA"},
                            {{"A01", "ÁCIDO BóRICO", "G", "S"}, {"T01", "tintura d'ópio", "ML", "S"}}},
                           pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 1, 1}}),
                           compedid({{"01", 1, 1, 1, "Ácido bórico", "G", 1.0, nullptr, nullptr},
                                       {"01", 1, 1, 2, "ÁCIDO BÓRICO", "G", 1.0, nullptr, nullptr}}),
                           nfiscal({{"01", 1, d, "NF'1", "F'1", d}}),
                           compras({{"01", 1, d, "NF'1", "F'1", "Tintura d'Ópio", "T01", "Farmácia d'Ávila", "L'1", 3.0, "ML"}}),
                           perdas({{"01", 1, at(d, 9), "TINTURA D'óPIO", 1.0, "ML", "Perda d'água", "LAB1"}})},
              charset);
        r.go();
        // Each row keeps its description as written in the source line, not the register's
        // spelling.
        QCOMPARE(r.ledger(QStringLiteral("CODIGO, COMPONENTE, HISTORICO")),
                 (QStringList{"A01 | Ácido bórico | Fórmula: 1 do Pedido: 01.1",
                              "T01 | Tintura d'Ópio | NF: NF'1 Lote: L'1 (Farmácia d'Ávila)",
                              "T01 | TINTURA D'óPIO | Perda d'água"}));
        // Upper-cased a to z only, the purchase line's "Ópio" is not the
        // register's "ópio": its entry stays off the form, and the panel says so.
        QCOMPARE(r.view.consistency, kHeader + QStringList({"ÁCIDO BÓRICO", "", "   NÃO INCLUÍDOS NO BALANÇO",
                                                           "   ----------------------------------",
                                                           "Tintura d'Ópio - não está no cadastro de componentes (código T01)"}));
    }

    // A description the register holds under several codes takes the first
    // code, whatever order the rows were stored in, and the panel names them
    // all; upper-cased a to z, "morfina" is the same description.
    void duplicatedDescriptions_data() {
        QTest::addColumn<bool>("firstCodeStoredLast");
        QTest::newRow("stored in code order") << false;
        QTest::newRow("stored in reverse") << true;
    }
    void duplicatedDescriptions() {
        QFETCH(bool, firstCodeStoredLast);
        // Two more rows for the same description beside the base's M01; only M00 carries DCB
        // 00000.
        QList<QList<Value>> rows = {{"M00", "morfina", "G", "S", "00000", "B1"}, {"M02", "MORFINA", "G", "S", "22222", "A1"}};
        // Reversing storage order must not change which code wins.
        if (firstCodeStoredLast) std::reverse(rows.begin(), rows.end());
        const QDate d(2024, 2, 1);
        Run r(kBase + Fill{{"COMPONEN", {"CODIGO", "COMPONENTE", "UNID", "CONTROLADA", "DCB", "LISTA"}, rows},
                           pedidos({{"01", 1, d, QTime(8, 0), "PEDIDO", "LAB1"}}),
                           pediform({{"01", 1, 1, 0, nullptr, 1, 1}}),
                           compedid({{"01", 1, 1, 1, "MORFINA", "G", 1.0, nullptr, nullptr}}),
                           perdas({{"01", 1, at(d, 9), "Morfina", 1.0, "G", "x", "LAB1"}})});
        r.go();
        // Both the formula line's "MORFINA" and the loss's "Morfina" resolve to M00; each keeps
        // its own spelling in COMPONENTE.
        QCOMPARE(r.ledger(QStringLiteral("CODIGO, COMPONENTE")), (QStringList{"M00 | MORFINA", "M00 | Morfina"}));
        // One balance line per spelling, each with M00's DCB.
        QCOMPARE(r.lines(QStringLiteral("DCB, COMPONENTE")), (QStringList{"00000 | MORFINA", "00000 | Morfina"}));
        // Named once, as first looked up.
        QCOMPARE(r.view.consistency, kHeader + QStringList({"", "   DESCRIÇÕES REPETIDAS", "   NO CADASTRO DE COMPONENTES",
                                                           "   ----------------------------------",
                                                           "MORFINA - códigos M00, M01, M02: usado o código M00"}));
        QVERIFY(r.view.consistencyShown);
    }

    // Every miss counts; an entry is stored once, cut to 40 characters and
    // compared exactly, and no more than 1000 are stored.
    void missCounting() {
        // Used on its own, with no run around it.
        routines::MissingList list;
        const QString forty(40, u'X');
        // Six misses: one exact repeat, a case variant, 40 characters, 41 characters that truncate
        // to the same 40, and an empty description.
        for (const QString& d : {QStringLiteral("ÓPIO"), QStringLiteral("ÓPIO"), QStringLiteral("ópio"), forty, forty + u'Y', QString()})
            list.record(d);
        QCOMPARE(list.misses(), 6);
        // Comparison is exact after the cut to 40, so "ópio" is distinct from "ÓPIO", while
        // forty+Y duplicates forty.
        QCOMPARE(list.entries(), (QStringList{"ÓPIO", "ópio", forty, QString()}));
        // Pushes the list past its limit of 1000 stored entries.
        for (int i = 0; i < 1200; ++i) list.record(QString::number(i));
        QCOMPARE(list.misses(), 1206);
        QCOMPARE(list.entries().size(), 1000);
        // Traced: 4 entries already stored plus "0" to "995" make 1000; from "996" on, misses are
        // counted but not stored.
        QCOMPARE(list.entries().back(), QStringLiteral("995"));
    }
};

// Runs without a GUI application, as the views are recorded in memory.
QTEST_GUILESS_MAIN(TstBalanceRun)
#include "tst_balancerun.moc"
