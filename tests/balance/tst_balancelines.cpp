// The balance lines a run writes, the report it runs or the message it
// gives instead, and the two views of what a run stored.

#include "balance/views.h"
#include "routines/forms.h"
#include "balancefixture.h"

#include <QTest>

using namespace quenzo;
using namespace quenzo::test;
using quenzo::data::Value;

namespace {

QDate feb(int day) { return QDate(2024, 2, day); }

const QString kLine = QStringLiteral(
    "DCB, COMPONENTE, UNIDADE, ESTOQUEINICIAL, QDEENTRADA, QDESAIDA, QDESAIDAPSIC, QDESAIDANPSIC, QDEPERDAS, ESTOQUEFINAL");

TableRows establishment(const QString& kind, const QString& quarter) {
    return {"DADOSGER", {"CGC", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{kLoja, "2024", kind, quarter}}};
}

// What a report was fed when it ran.
struct Seen {
    QString object, report;
    QStringList lines;  // COMPONENTE of the rows of its main data
    QString cgc;        // of the establishment record
    int observations = -1;
    bool waiting = false;
};

void recordWhatReportsSee(BalanceRun& r, const QString& main, QList<Seen>& seen) {
    r.reports.onRun = [&r, main, &seen](const RecordingReports::Run& run) {
        Seen s{run.object, run.report, {}, {}, -1, r.view.waiting};
        if (reports::DataSource* rows = run.rows->find(main))
            for (int i = 0; i < rows->rowCount(); ++i) s.lines << rows->value(i, QStringLiteral("COMPONENTE")).toString();
        if (reports::DataSource* header = run.rows->find(routines::kEstablishmentConnection))
            s.cgc = header->value(0, QStringLiteral("CGC")).toString();
        if (reports::DataSource* observations = run.rows->find(routines::kObservationsConnection)) s.observations = observations->rowCount();
        seen << s;
    };
}

const Fill kOtherStore = {
    {"BSPOES", {"LOJA", "COMPONENTE", "QDESAIDA"}, {{kOtherLoja, "DE OUTRA LOJA", "1,0000"}}},
    {"ESTDET", {"LOJA", "COMPONENTE", "DATA", "QDE"}, {{kOtherLoja, "DE OUTRA LOJA", QDate(2024, 2, 1), -1.0}}},
    {"DADOSGER", {"CGC", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{kOtherLoja, "Anual", nullptr}}},
    {"OBSBSPO", {"LOJA", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE", "NUMOBS", "OBSERVACAO"},
     {{kLoja, "2024", "Trimestral", "Primeiro", 1, "Observação do trimestre"},
      {kLoja, "2024", "Anual", nullptr, 1, "Observação do ano"},
      {kOtherLoja, "2024", "Trimestral", "Primeiro", 1, "De outra loja"}}},
};

}  // namespace

class TstBalanceLines : public QObject {
    Q_OBJECT

private slots:
    // Exits go to the psychotropic or the other column by the register's
    // list, exactly as written; the DCB keeps 13 characters.
    void exitsByList_data() {
        QTest::addColumn<Value>("list");
        QTest::addColumn<double>("miligramas");
        QTest::addColumn<QString>("expected");  // DCB, QDESAIDA, QDESAIDAPSIC, QDESAIDANPSIC
        QTest::newRow("C2") << Value("C2") << 3500.0 << "1234567890123 | 3,5000 | Zero | 3,5000";
        QTest::newRow("Ad") << Value("Ad") << 3500.0 << "1234567890123 | 3,5000 | Zero | 3,5000";
        QTest::newRow("B1") << Value("B1") << 3500.0 << "1234567890123 | 3,5000 | 3,5000 | Zero";
        QTest::newRow("A3") << Value("A3") << 3500.0 << "1234567890123 | 3,5000 | 3,5000 | Zero";
        QTest::newRow("no list") << Value() << 3500.0 << "1234567890123 | 3,5000 | 3,5000 | Zero";
        QTest::newRow("c1 in lower case") << Value("c1") << 3500.0 << "1234567890123 | 3,5000 | 3,5000 | Zero";
        QTest::newRow("AD in upper case") << Value("AD") << 3500.0 << "1234567890123 | 3,5000 | 3,5000 | Zero";
        QTest::newRow("exits of 0.0005, C2") << Value("C2") << 0.5 << "1234567890123 | 0,0005 | Zero | Zero";
        QTest::newRow("exits of 0.0005, B1") << Value("B1") << 0.5 << "1234567890123 | 0,0005 | Zero | Zero";
    }
    void exitsByList() {
        QFETCH(Value, list);
        QFETCH(double, miligramas);
        BalanceRun r(Scenario().registered({"S01", "SUBSTANCIA", "G", "S", "123456789012345", list}).dispense(feb(1), "SUBSTANCIA", miligramas, "MG").fill());
        r.go();
        QTEST(r.lines(QStringLiteral("DCB, QDESAIDA, QDESAIDAPSIC, QDESAIDANPSIC")).value(0), "expected");
    }

    // An order's item converted to the register's unit is labelled with it,
    // so that the product's line sums one unit; an item no conversion
    // applies to stays in its own unit, as the rules leave it.
    void itemUnits_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("ledger");  // UNIDADE, QDESAIDA
        QTest::addColumn<QString>("line");        // UNIDADE, QDESAIDA
        QTest::newRow("converted") << "MG" << QStringList{"G | 2.500000", "G | 1.000000"} << "G | 3,5000";
        QTest::newRow("no conversion") << "UI" << QStringList{"UI | 10.000000", "G | 1.000000"} << "UI | 11,0000";
    }
    void itemUnits() {
        QFETCH(QString, unit);
        BalanceRun r(Scenario()
                         .rows({pedidos({{"01", 90, feb(1), QTime(9, 0), "PEDIDO", "LAB1"}}), itens({{"01", 90, "P1", "MORFINA", unit, 10.0, "S"}})})
                         .dispense(feb(2), "MORFINA", 1.0)
                         .fill());
        r.go();
        QTEST(r.ledger(QStringLiteral("UNIDADE, QDESAIDA")), "ledger");
        QTEST(r.lines(QStringLiteral("UNIDADE, QDESAIDA")).value(0), "line");
    }

    // Opening stock, entries and losses against their thresholds, summed
    // exactly; the closing stock tested with the opening stock at 3
    // decimals and written with it at 4.
    void formFigures_data() {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("expected");  // ESTOQUEINICIAL, QDEENTRADA, QDEPERDAS, ESTOQUEFINAL
        QTest::newRow("opening 0.0009: at 3 decimals it reaches 0.001")
            << Scenario().count(kStart, "M01", 0.0009).fill() << "0,0009 | Zero | Zero | 0,0009";
        QTest::newRow("opening 0.0004: at 3 decimals nothing") << Scenario().count(kStart, "M01", 0.0004).fill() << "0,0004 | Zero | Zero | Zero";
        QTest::newRow("opening 0.00005: below a ten-thousandth")
            << Scenario().count(kStart, "M01", 0.00005).fill() << "Zero | Zero | Zero | Zero";
        QTest::newRow("losses of 0.0005: below a thousandth, still off the closing stock")
            << Scenario().count(kStart, "M01", 1.0).loss(feb(1), "MORFINA", 0.0005).fill() << "1,0000 | Zero | Zero | 0,9995";
        QTest::newRow("losses adding up to 0.001 exactly")
            << Scenario()
                   .count(kStart, "M01", 1.0)
                   .loss(feb(1), "MORFINA", 0.0001)
                   .loss(feb(2), "MORFINA", 0.0003)
                   .loss(feb(3), "MORFINA", 0.0003)
                   .loss(feb(4), "MORFINA", 0.0003)
                   .fill()
            << "1,0000 | Zero | 0,0010 | 0,9990";
        QTest::newRow("entries of a ten-thousandth") << Scenario().purchase(feb(1), "M01", "MORFINA", 0.0001).fill() << "Zero | 0,0001 | Zero | Zero";
    }
    void formFigures() {
        QFETCH(Fill, fill);
        BalanceRun r(fill);
        r.go();
        QCOMPARE(r.lines(QStringLiteral("COMPONENTE")), QStringList{"MORFINA"});
        QTEST(r.lines(QStringLiteral("ESTOQUEINICIAL, QDEENTRADA, QDEPERDAS, ESTOQUEFINAL")).value(0), "expected");
    }

    // A line the table refuses is told in an error box, left off and listed
    // on the panel; the other lines are written.
    void linesTheTableRefuses_data() {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("box");  // its start
        QTest::newRow("refused by the database")
            << Scenario().dispense(feb(1), "CODEINA", 1.0).dispense(feb(1), "MORFINA", 1.0).fill()
            << "alter table BSPOES add constraint CK_BSPOES_TESTE check (COMPONENTE <> 'MORFINA')"
            << "Não foi possível salvar as informações na tabela BSPOES\r\nClasse: EDatabaseError\r\nErro: ";
        // Entries and exits of a ledger row's limit, each day, keep the
        // balances within the ledger's columns while the entries add up past
        // what the form can write: in 15 characters it would be another number.
        Scenario big;
        big.dispense(feb(1), "CODEINA", 1.0);
        for (int day = 1; day <= 11; ++day) big.purchase(feb(day), "M01", "MORFINA", 999999999.0).dispense(feb(day), "MORFINA", 999999999.0);
        QTest::newRow("a number the column cannot hold")
            << big.fill() << ""
            << "Não foi possível salvar as informações na tabela BSPOES\r\nClasse: Error\r\nErro: a quantidade 10999999989,0000 não cabe";
    }
    void linesTheTableRefuses() {
        QFETCH(Fill, fill);
        QFETCH(QString, sabotage);
        QFETCH(QString, box);
        BalanceRun r(fill);
        if (!sabotage.isEmpty()) r.execute(sabotage);
        r.go();
        const QList<platform::Message> errors = [&] {
            QList<platform::Message> out;
            for (const platform::Message& m : r.sink.messages)
                if (m.icon == platform::Icon::Error) out << m;
            return out;
        }();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith(box), qPrintable(errors[0].text));
        QCOMPARE(r.lines(QStringLiteral("COMPONENTE, QDESAIDA")), QStringList{"CODEINA | 1,0000"});
        QCOMPARE(r.view.consistency.mid(kHeader.size()),
                 (QStringList{"", "   NÃO INCLUÍDOS NO BALANÇO", "   ----------------------------------", "MORFINA - a linha não pôde ser gravada"}));
        QVERIFY(r.view.consistencyShown);
        QCOMPARE(r.reports.runs.size(), 1);
    }

    // Names the register does not hold leave their movements off the form:
    // each is listed once, in ledger order, and the panel is shown, also
    // when nothing is left for the form. Names found but not controlled
    // stay silent.
    void namesLeftOut() {
        BalanceRun r(Scenario()
                         .purchase(feb(1), "M01", "MORFINA BASE", 4.0)
                         .purchase(feb(2), "M01", "MORFINA BASE", 1.0)
                         .purchase(feb(2), "C01", "", 2.0)
                         .rows({pedidos({{"01", 90, feb(3), QTime(16, 0), "PEDIDO", "LAB1"}}),
                                  itens({{"01", 90, "P1", "CAFEINA", "G", 1.0, "S"}})})
                         .fill());
        r.go();
        QCOMPARE(r.walked(QStringLiteral("COMPONENTE")).size(), 4);
        QCOMPARE(r.view.consistency,
                 kHeader + QStringList({"", "   NÃO INCLUÍDOS NO BALANÇO", "   ----------------------------------",
                                        "(sem descrição) - não está no cadastro de componentes (código C01)",
                                        "MORFINA BASE - não está no cadastro de componentes (código M01)"}));
        QVERIFY(r.view.consistencyShown);
        QCOMPARE(r.lines(QStringLiteral("COMPONENTE")), QStringList());
        QVERIFY(r.sink.texts().contains(QStringLiteral("Não há movimentação no Primeiro trimestre.")));
    }

    // The form follows the establishment record's kind exactly as the
    // period does: "Anual" is the year, anything else a quarter. Without
    // lines, a message instead of the report.
    void dispatch_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<bool>("movement");
        QTest::addColumn<QString>("report");   // object run, if any
        QTest::addColumn<QString>("message");  // caption and text, if any
        QTest::addColumn<int>("observations");
        QTest::newRow("annual") << "Anual" << "" << true << "rvprjctBSPOESAn" << "" << 1;
        QTest::newRow("quarterly") << "Trimestral" << "Primeiro" << true << "rvprjctBSPOESt" << "" << 1;
        QTest::newRow("no kind") << "" << "" << true << "rvprjctBSPOESt" << "" << 0;
        QTest::newRow("ANUAL is no year") << "ANUAL" << "Primeiro" << true << "rvprjctBSPOESt" << "" << 0;
        QTest::newRow("anual is no year") << "anual" << "Primeiro" << true << "rvprjctBSPOESt" << "" << 0;
        QTest::newRow("annual, no movement") << "Anual" << "" << false << "" << "Atenção!: Não há movimentação no ano." << 0;
        QTest::newRow("quarterly, no movement") << "Trimestral" << "Primeiro" << false << "" << ": Não há movimentação no Primeiro trimestre." << 0;
        QTest::newRow("no quarter, no movement") << "Trimestral" << "" << false << "" << ": Não há movimentação no  trimestre." << 0;
        QTest::newRow("ANUAL, no movement") << "ANUAL" << "Segundo" << false << "" << ": Não há movimentação no Segundo trimestre." << 0;
    }
    void dispatch() {
        QFETCH(QString, kind);
        QFETCH(QString, quarter);
        QFETCH(bool, movement);
        QFETCH(QString, report);
        QFETCH(QString, message);
        QFETCH(int, observations);
        // An uncontrolled product's opening row, and a controlled one's exit when there is movement.
        Scenario c;
        c.count(kStart, "K01", 1.0).rows(kOtherStore + Fill{establishment(kind, quarter)});
        if (movement) c.dispense(feb(1), "MORFINA", 1.0);
        BalanceRun r(c.fill(false));
        QList<Seen> seen;
        recordWhatReportsSee(r, routines::kBalanceLinesConnection, seen);
        r.go();

        QStringList messages;
        for (const platform::Message& m : r.sink.messages) messages << m.caption + QStringLiteral(": ") + m.text;
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(seen.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty()) {
            QCOMPARE(seen[0].object, report);
            QCOMPARE(seen[0].report, QStringLiteral("Report1"));
            QCOMPARE(seen[0].lines, QStringList{"MORFINA"});
            QCOMPARE(seen[0].cgc, kLoja);
            QCOMPARE(seen[0].observations, observations);
        }
        // The run leaves nothing open for a later report, and other stores'
        // lines alone.
        QVERIFY(!r.suite.establishment.isOpen());
        QVERIFY(!r.workArea.period.isOpen());
        QCOMPARE(r.rows(QStringLiteral("select LOJA, COMPONENTE from BSPOES where LOJA <> ?"), {kLoja}),
                 QStringList{kOtherLoja + QStringLiteral(" | DE OUTRA LOJA")});
    }

    // The balance view reports what the last run stored, on the form the
    // establishment record names, exactly "Anual" for the year.
    void balanceView_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("report");  // object and report run, if any
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("observations");  // of the store for the record's exercise, kind and quarter
        QTest::newRow("annual") << true << "Anual" << "" << true << "rvprjctBSPOESA rptBal_Anual" << QStringList{} << 1;
        QTest::newRow("quarterly") << true << "Trimestral" << "Primeiro" << true << "rvprjctBSPOESt Report1" << QStringList{} << 1;
        QTest::newRow("ANUAL is no year") << true << "ANUAL" << "Primeiro" << true << "rvprjctBSPOESt Report1" << QStringList{} << 0;
        QTest::newRow("annual, no line") << true << "Anual" << "" << false << "" << QStringList{"Atenção!: Não há houve no ano."} << 0;
        QTest::newRow("quarterly, no line") << true << "Trimestral" << "Segundo" << false << ""
                                            << QStringList{": Não há movimentação no Segundo trimestre."} << 0;
        QTest::newRow("no establishment record")
            << false << "" << "" << true << "rvprjctBSPOESt Report1"
            << QStringList{": (2) Erro na tabela DADOSGER. CNPJ 12345678000199 não encontrado."} << 0;
    }
    void balanceView() {
        QFETCH(bool, record);
        QFETCH(QString, kind);
        QFETCH(QString, quarter);
        QFETCH(bool, lines);
        QFETCH(QString, report);
        QFETCH(QStringList, messages);
        QFETCH(int, observations);
        Fill fill = kOtherStore;
        if (record) fill << establishment(kind, quarter);
        if (lines)
            fill << TableRows{"BSPOES", {"LOJA", "COMPONENTE", "QDESAIDA"}, {{kLoja, "MORFINA", "1,0000"}, {kLoja, "CODEINA", "2,0000"}}};
        BalanceRun r(fill);
        QList<Seen> seen;
        recordWhatReportsSee(r, routines::kBalanceLinesConnection, seen);
        balance::viewBalance(r.ctx);

        QStringList shown;
        for (const platform::Message& m : r.sink.messages) shown << m.caption + QStringLiteral(": ") + m.text;
        QCOMPARE(shown, messages);
        QCOMPARE(seen.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty()) {
            QCOMPARE(seen[0].object + u' ' + seen[0].report, report);
            QCOMPARE(seen[0].lines, (QStringList{"CODEINA", "MORFINA"}));
            // The form's header is the establishment, the observations close it.
            QCOMPARE(seen[0].cgc, record ? kLoja : QString());
            QCOMPARE(seen[0].observations, observations);
        }
    }

    // The ledger view: the store's rows by substance and date, the waiting
    // notice down before the report, the establishment for its header; an
    // empty ledger still gives its report.
    void ledgerView_data() {
        QTest::addColumn<bool>("rows");
        QTest::newRow("the store's ledger") << true;
        QTest::newRow("a store never run") << false;
    }
    void ledgerView() {
        QFETCH(bool, rows);
        Fill fill = kOtherStore + Fill{establishment("Trimestral", "Primeiro")};
        if (rows)
            fill << TableRows{"ESTDET",
                              {"LOJA", "COMPONENTE", "DATA", "ENTRADASAIDA", "QDE"},
                              {{kLoja, "MORFINA", feb(3), "Saida", -1.0},
                               {kLoja, "CODEINA", feb(9), "Z", 0.0},
                               {kLoja, "MORFINA", feb(1), "Saida", -2.0},
                               {kLoja, "CODEINA", feb(9), "Entrada", 5.0}}};
        BalanceRun r(fill);
        QList<Seen> seen;
        recordWhatReportsSee(r, routines::kLedgerConnection, seen);
        balance::viewLedger(r.ctx);

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].object + u' ' + seen[0].report, QStringLiteral("rvprjctEstDet Report1"));
        QCOMPARE(seen[0].lines, rows ? QStringList({"CODEINA", "CODEINA", "MORFINA", "MORFINA"}) : QStringList());
        QCOMPARE(seen[0].cgc, kLoja);
        QVERIFY(!seen[0].waiting);
        QCOMPARE(r.view.waitingShown, 1);
        QVERIFY(r.sink.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstBalanceLines)
#include "tst_balancelines.moc"
