#include "data/datamodules.h"
#include "data/tables.h"
#include "support/testdb.h"

#include <QTest>

using namespace quenzo::data;
using quenzo::test::Fill;
using quenzo::test::TestDatabase;

namespace {

const QString kLoja = QStringLiteral("12345678000199");

// A data module on a fresh suite database.
struct Suite {
    explicit Suite(const Fill& fill = {}) : db(TestDatabase::suite(fill)), dm(loja) { dm.sqlcon1.setParams(db.params()); }
    Connection other() const { return Connection(db.params()); }
    QString loja = kLoja;
    TestDatabase db;
    TDM dm;
};

Value one(Connection c, const QString& sql, const QList<Value>& params = {}) { return c.query(sql, params).rows.at(0).at(0); }

// The store's ledger: its code is bound as the first parameter.
QString estdetOrdered() {
    return QStringLiteral("Select ") + table(u"ESTDET").columnList() + QStringLiteral(" from ESTDET where LOJA = ? order by COMPONENTE, DATA");
}

QStringList column(ResultSet& r, const QString& field) {
    QStringList out;
    for (r.first(); !r.eof(); r.next()) out << r.asString(field);
    return out;
}

const Fill kOrders = {
    {"PEDIDOS", {"ESTACAO", "NPEDIDO", "DATAPEDIDO"}, {{"01", 1, QDate(2024, 1, 5)}, {"01", 2, QDate(2024, 1, 6)}, {"'2", 3, QDate(2024, 1, 7)}}},
    {"PEDIFORM", {"ESTACAO", "NPEDIDO", "NFORMULA"}, {{"01", 1, 2}, {"01", 1, 1}, {"'2", 3, 1}}},
    {"COMPEDID", {"ESTACAO", "NPEDIDO", "NFORMULA", "COMPONENTE", "ORDEM"},
     {{"01", 1, 1, "A1", 2}, {"01", 1, 1, "A0", 1}, {"01", 1, 2, "B", 1}, {"'2", 3, 1, "C", 1}}},
    {"ITENS", {"ESTACAO", "NPEDIDO", "CODPROD", "DESCRICAO"}, {{"01", 2, "X", "ITEM X"}, {"'2", 3, "Y", "ITEM Y"}}},
    {"ENTREGAR", {"ESTACAO", "PEDIDO", "NOME"}, {{"01", 1, "ENTREGA 1"}}},
};

}  // namespace

class TstResultSet : public QObject {
    Q_OBJECT

private slots:
    // A new ledger row gets the store code; after the post the ledger is read
    // again and the current row is the one at the same position, whatever row
    // that now is.
    void appendedLedgerRowGetsTheStoreAndKeepsItsPosition() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE", "DATA"}, {{kLoja, "B", QDate(2024, 1, 2)}, {kLoja, "C", QDate(2024, 1, 3)}}}});
        ResultSet& e = s.dm.EstDet;
        e.setCommandText(estdetOrdered(), {kLoja});
        e.open();
        e.append();
        QCOMPARE(e.asString(u"LOJA"), kLoja);
        e.setValue(u"COMPONENTE", "A");
        e.setValue(u"DATA", QDate(2024, 1, 1));
        e.setValue(u"QDE", -2.5);
        e.post();
        QCOMPARE(e.pendingChanges(), 0);
        QCOMPARE(e.recordCount(), 3);
        QCOMPARE(e.recNo(), 3);
        QCOMPARE(e.asString(u"COMPONENTE"), QStringLiteral("C"));  // the new row sorted first
        QCOMPARE(column(e, QStringLiteral("COMPONENTE")), (QStringList{"A", "B", "C"}));
        QCOMPARE(one(s.other(), QStringLiteral("select LOJA || ':' || QDE from ESTDET where COMPONENTE = 'A'")),
                 Value(kLoja + QStringLiteral(":-2.500000")));
    }

    // The caller may still overwrite the store code it was given.
    void storeCodeCanBeOverwritten() {
        Suite s;
        s.dm.DadosGer.open();
        s.dm.DadosGer.append();
        QCOMPARE(s.dm.DadosGer.asString(u"CGC"), kLoja);
        s.dm.DadosGer.setValue(u"CGC", "99999999000100");
        s.dm.DadosGer.post();
        QCOMPARE(one(s.other(), QStringLiteral("select CGC from DADOSGER")), Value("99999999000100"));
    }

    // The store's establishment record is found by its exact code, quotes
    // and all, on DadosGer as on the plain query over DADOSGER; an edit not
    // posted is dropped.
    void establishmentRecordOfTheStore_data() {
        QTest::addColumn<QString>("loja");
        QTest::addColumn<QString>("firma");  // empty: no record
        QTest::newRow("the store's") << kLoja << "Botica";
        QTest::newRow("a quote in the code") << "12'45" << "Aspas";
        QTest::newRow("a shorter code is another store") << "12'4" << "";
        QTest::newRow("no record") << "99999999000100" << "";
    }
    void establishmentRecordOfTheStore() {
        QFETCH(QString, loja);
        QFETCH(QString, firma);
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{kLoja, "Botica"}, {"12'45", "Aspas"}, {"12'456", "Outra"}}}});
        s.dm.DadosGer.open();
        s.dm.DadosGer.edit();
        s.dm.DadosGer.setValue(u"FIRMA", "Não gravada");
        for (ResultSet* r : {&s.dm.DadosGer, &s.dm.qryDadosGer}) {
            openEstablishmentRecord(*r, loja);
            QCOMPARE(r->state(), ResultSet::State::Browse);
            QCOMPARE(r->recordCount(), firma.isEmpty() ? 0 : 1);
            if (!firma.isEmpty()) {
                QCOMPARE(r->asString(u"CGC"), loja);
                QTEST(r->asString(u"FIRMA"), "firma");
            }
        }
        QCOMPARE(one(s.other(), QStringLiteral("select FIRMA from DADOSGER where CGC = ?"), {kLoja}), Value("Botica"));
    }

    void textsAreCutAndEmptyNumbersReadAsZero() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE"}, {{kLoja, "X"}}}});
        ResultSet& e = s.dm.EstDet;
        e.open();
        QVERIFY(e.value(u"QDE").isNull());
        QCOMPARE(e.asFloat(u"QDE"), 0.0);
        e.edit();
        e.setValue(u"COMPONENTE", QString(50, u'Ç'));
        e.setValue(u"QDE", 1.0000004);  // six decimals, as the column keeps them
        QCOMPARE(e.asString(u"COMPONENTE"), QString(40, u'Ç'));
        e.post();
        QCOMPARE(e.asString(u"COMPONENTE"), QString(40, u'Ç'));
        QCOMPARE(e.value(u"QDE"), Value(Decimal{1000000, 6}));

        // A quantity its column cannot hold is refused, never written as another number.
        e.edit();
        QVERIFY_THROWS_EXCEPTION(ConversionError, e.setValue(u"QDE", 1e9));
        QVERIFY_THROWS_EXCEPTION(ConversionError, e.setValue(u"QDE", 1e300));
        e.setValue(u"QDE", -999999999.999999);
        e.post();
        QCOMPARE(one(s.other(), QStringLiteral("select QDE from ESTDET")), Value(Decimal{-999999999999999, 6}));
    }

    // Rows equal in COMPONENTE and DATA come back in one order on every read,
    // whatever order they were written in: the opening balance first, then the
    // movements by kind, history and quantity, the count adjustment last.
    void ledgerTiesComeBackInOneOrder() {
        const QDate d(2024, 3, 10);
        const QList<QList<Value>> rows = {{kLoja, "P", d, "Z", "Ajuste de Estoque", 0.0},
                                          {kLoja, "P", d, "Saida", "Pedido: 01.2", -1.0},
                                          {kLoja, "P", d, nullptr, "Saldo Inicial", nullptr},
                                          {kLoja, "P", d, "Saida", "Pedido: 01.1", -3.0},
                                          {kLoja, "P", d, "Entrada", "NF: 1", 5.0},
                                          {kLoja, "P", d, "Saida", "Pedido: 01.1", -2.0}};
        const QStringList expected = {"Saldo Inicial |  | ",          "NF: 1 | Entrada | 5.000000",
                                      "Pedido: 01.1 | Saida | -3.000000", "Pedido: 01.1 | Saida | -2.000000",
                                      "Pedido: 01.2 | Saida | -1.000000", "Ajuste de Estoque | Z | 0.000000"};
        for (const bool reversed : {false, true}) {
            QList<QList<Value>> written = rows;
            if (reversed) std::reverse(written.begin(), written.end());
            Suite s({{"ESTDET", {"LOJA", "COMPONENTE", "DATA", "ENTRADASAIDA", "HISTORICO", "QDE"}, written}});
            ResultSet& e = s.dm.EstDet;
            e.setCommandText(estdetOrdered(), {kLoja});
            e.open();
            const auto order = [&] {
                QStringList out;
                for (e.first(); !e.eof(); e.next())
                    out << QStringLiteral("%1 | %2 | %3").arg(e.asString(u"HISTORICO"), e.asString(u"ENTRADASAIDA"), e.asString(u"QDE"));
                return out;
            };
            QCOMPARE(order(), expected);
            // Walk and post every row, as the balance run does; the adjustment
            // gets its measured quantity and history and stays last.
            for (e.first(); !e.eof(); e.next()) {
                e.edit();
                e.setValue(u"SALDOFINAL", e.recNo());
                if (e.asString(u"ENTRADASAIDA") == u"Z") {
                    e.setValue(u"QDE", -7.0);
                    e.setValue(u"HISTORICO", QStringLiteral("Perda medida em 10/03/24"));
                }
                e.post();
            }
            QCOMPARE(order().mid(0, 5), expected.mid(0, 5));
            QCOMPARE(column(e, QStringLiteral("SALDOFINAL")),
                     (QStringList{"1.000000", "2.000000", "3.000000", "4.000000", "5.000000", "6.000000"}));
            QCOMPARE(column(e, QStringLiteral("HISTORICO")).last(), QStringLiteral("Perda medida em 10/03/24"));
        }
    }

    // Identical rows of a table without key columns are each written back on their own.
    void identicalKeylessRowsAreEditedOneByOne() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE", "QDE"}, {{kLoja, "GÊMEO", -1.0}, {kLoja, "GÊMEO", -1.0}}}});
        ResultSet& e = s.dm.EstDet;
        e.open();
        e.edit();
        e.setValue(u"QDE", -2.0);
        e.post();
        e.next();
        e.edit();
        e.setValue(u"QDE", -3.0);
        e.post();
        e.first();
        e.remove();  // EstDet has no rule after a delete: the deletion waits in the cache
        QCOMPARE(e.pendingChanges(), 1);
        QCOMPARE(e.applyUpdates(), 0);
        QCOMPARE(one(s.other(), QStringLiteral("select list(QDE) from ESTDET")), Value("-3.000000"));
    }

    // A row changed by another writer since it was read is not overwritten:
    // the change stays pending and the refresh is refused.
    void rowChangedByAnotherWriterIsRejected() {
        Suite s({{"BSPOES", {"LOJA", "COMPONENTE", "QDEENTRADA"}, {{kLoja, "A", "1"}, {kLoja, "B", "2"}}}});
        ResultSet& b = s.dm.BSPOES;
        b.open();
        s.other().execute(QStringLiteral("update BSPOES set QDEENTRADA = 'outro' where COMPONENTE = 'A'"));
        b.edit();
        b.setValue(u"QDEENTRADA", "meu");
        try {
            b.post();
            QFAIL("a stale row was written");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("pendentes")), qPrintable(e.message()));
        }
        QCOMPARE(b.pendingChanges(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, b.refresh());
        QCOMPARE(one(s.other(), QStringLiteral("select QDEENTRADA from BSPOES where COMPONENTE = 'A'")), Value("outro"));

        // Every change is attempted: the good one goes through, the stale one stays.
        b.next();
        b.edit();
        b.setValue(u"QDEENTRADA", "3");
        QVERIFY_THROWS_EXCEPTION(DbError, b.post());
        QCOMPARE(b.pendingChanges(), 1);
        QCOMPARE(one(s.other(), QStringLiteral("select QDEENTRADA from BSPOES where COMPONENTE = 'B'")), Value("3"));
        b.close();  // closing discards what is pending
        b.open();
        QCOMPARE(b.pendingChanges(), 0);
    }

    // Without a unique identity a change that matches several rows is
    // rejected and none of them is touched.
    void changeMatchingSeveralRowsTouchesNone() {
        const QList<QList<Value>> twins = {{"01", 1, QDate(2024, 1, 1), "NF1", "C1", "F1", "COMP", 2.0},
                                           {"01", 1, QDate(2024, 1, 1), "NF1", "C1", "F1", "COMP", 2.0}};
        Suite s({{"COMPRAS", {"ESTACAO", "CODCOMPRA", "DATA", "NOTAFISCAL", "CODIGO", "CODIGOFORNECEDOR", "COMPONENTE", "QUANTIDADE"},
                  twins}});
        ResultSet& c = s.dm.Compras;
        c.open();
        c.edit();
        c.setValue(u"QUANTIDADE", 5.0);
        QVERIFY_THROWS_EXCEPTION(DbError, c.post());
        QVERIFY(c.rejections().join(u' ').contains(QStringLiteral("mais de um")));
        QCOMPARE(one(s.other(), QStringLiteral("select sum(QUANTIDADE) from COMPRAS")), Value(Decimal{400000, 5}));
    }

    void keyedRowsAreWrittenBackByTheirKeys() {
        Suite s({{"COMPONEN", {"CODIGO", "COMPONENTE"}, {{"001", "ÁGUA"}, {"002", "D'ÁGUA"}}},
                 {"BSPOES", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& c = s.dm.Componen;
        c.setCommandText(QStringLiteral("select ") + table(u"COMPONEN").columnList() + QStringLiteral(" from COMPONEN where CODIGO = '002'"));
        c.open();
        c.edit();
        c.setValue(u"COMPONENTE", "D'ÁGUA PURIFICADA");
        c.post();
        QCOMPARE(one(s.other(), QStringLiteral("select COMPONENTE from COMPONEN where CODIGO = '002'")), Value("D'ÁGUA PURIFICADA"));
        QCOMPARE(one(s.other(), QStringLiteral("select COMPONENTE from COMPONEN where CODIGO = '001'")), Value("ÁGUA"));

        ResultSet& b = s.dm.BSPOES;  // applied after a delete as well
        b.open();
        b.remove();
        QCOMPARE(b.recordCount(), 1);
        QCOMPARE(one(s.other(), QStringLiteral("select list(COMPONENTE) from BSPOES")), Value("B"));
    }

    void editingIsCancelledOrPostedWhenMoving() {
        Suite s({{"BSPOES", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& b = s.dm.BSPOES;
        b.open();
        b.append();
        b.setValue(u"COMPONENTE", "C");
        b.cancel();
        QCOMPARE(b.recordCount(), 2);
        QCOMPARE(b.asString(u"COMPONENTE"), QStringLiteral("A"));
        b.edit();
        b.setValue(u"COMPONENTE", "Z");
        b.cancel();
        QCOMPARE(b.asString(u"COMPONENTE"), QStringLiteral("A"));
        b.edit();
        b.setValue(u"COMPONENTE", "Z");
        b.next();  // a changed row is posted before moving
        QCOMPARE(one(s.other(), QStringLiteral("select list(COMPONENTE) from BSPOES")), Value("Z,B"));
        QVERIFY_THROWS_EXCEPTION(DbError, b.setValue(u"COMPONENTE", "fora de edição"));
        QVERIFY_THROWS_EXCEPTION(DbError, b.value(u"NAOEXISTE"));

        // A new row holding only what the store-code rule filled in is no
        // change: moving away drops it instead of writing an empty line.
        b.append();
        b.first();
        QCOMPARE(b.recordCount(), 2);
        QCOMPARE(one(s.other(), QStringLiteral("select count(*) from BSPOES")), Value(2));
    }

    // A COMPRAS query of all 44 columns yields the 27 the result set keeps.
    void purchasesKeepTheirFirst27Columns() {
        Suite s({{"COMPRAS", {"ESTACAO", "CODCOMPRA", "DATA", "NOTAFISCAL", "CODIGO", "CODIGOFORNECEDOR", "COMPONENTE", "CFOP"},
                  {{"01", 1, QDate(2024, 1, 1), "NF1", "C1", "F1", "COMP", "5102"}}}});
        ResultSet& c = s.dm.Compras;
        c.setCommandText(QStringLiteral("Select ") + table(u"COMPRAS").columnList() + QStringLiteral(" from COMPRAS"));
        c.open();
        QCOMPARE(c.fieldNames().size(), 27);
        QCOMPARE(c.fieldNames().back(), QStringLiteral("OBSERVACAO"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.value(u"CFOP"));
        QCOMPARE(s.dm.cdsItens.table()->cachedColumns, 30);
    }

    void orderDetailsFollowTheCurrentOrder() {
        Suite s(kOrders);
        TDM& dm = s.dm;
        dm.cdsPedidos.setCommandText(QStringLiteral("Select ") + table(u"PEDIDOS").columnList() +
                                     QStringLiteral(" from PEDIDOS order by DATAPEDIDO, ESTACAO, NPEDIDO"));
        dm.cdsPedidos.open();
        QCOMPARE(dm.cdsEntregar.recordCount(), 1);
        QCOMPARE(column(dm.cdsPediform, QStringLiteral("NFORMULA")), (QStringList{"1", "2"}));
        dm.cdsPediform.first();
        QCOMPARE(column(dm.cdsCompedid, QStringLiteral("COMPONENTE")), (QStringList{"A0", "A1"}));
        QCOMPARE(dm.cdsCompedid.params(), (QList<Value>{"01", 1, 1}));

        // An order without formulas: formulas open and empty, components closed.
        dm.cdsPedidos.next();
        QVERIFY(dm.cdsPediform.isOpen());
        QVERIFY(dm.cdsPediform.isEmpty());
        QVERIFY(!dm.cdsCompedid.isOpen());
        QCOMPARE(column(dm.cdsItens, QStringLiteral("DESCRICAO")), (QStringList{"ITEM X"}));
        QCOMPARE(dm.cdsItens.params(), (QList<Value>{"01", 2}));

        // A station code holding a quote is looked up like any other.
        dm.cdsPedidos.next();
        QCOMPARE(column(dm.cdsItens, QStringLiteral("DESCRICAO")), (QStringList{"ITEM Y"}));
        QCOMPARE(dm.cdsCompedid.asString(u"COMPONENTE"), QStringLiteral("C"));

        // Moving forward from the last order reloads its details once more.
        s.other().execute(QStringLiteral("insert into ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO) values ('''2', 3, 'Z', 'ITEM Z')"));
        dm.cdsPedidos.next();
        QVERIFY(dm.cdsPedidos.eof());
        QCOMPARE(dm.cdsItens.recordCount(), 2);

        // Closing the master closes its details.
        dm.cdsPedidos.close();
        for (ResultSet* r : {&dm.cdsPediform, &dm.cdsItens, &dm.cdsEntregar, &dm.cdsCompedid}) QVERIFY2(!r->isOpen(), qPrintable(r->name()));
    }

    void openingOnNoOrderLoadsNothing() {
        Suite s(kOrders);
        s.dm.cdsPedidos.setCommandText(QStringLiteral("Select ") + table(u"PEDIDOS").columnList() +
                                       QStringLiteral(" from PEDIDOS where NPEDIDO = 99"));
        s.dm.cdsPedidos.open();
        QVERIFY(!s.dm.cdsItens.isOpen());
        QVERIFY(!s.dm.cdsPediform.isOpen());
    }

    void invoiceLinesFollowTheCurrentInvoice() {
        Suite s({{"NFISCAL", {"ESTACAO", "CODIGO", "DATA", "NOTAFISCAL", "CODIGOFORNECEDOR", "DATARECEBIM"},
                  {{"01", 1, QDate(2024, 1, 1), "100", "0007", QDate(2024, 1, 2)}, {"01", 2, QDate(2024, 1, 1), "200", "0007", QDate(2024, 1, 3)}}},
                 {"COMPRAS", {"ESTACAO", "CODCOMPRA", "DATA", "NOTAFISCAL", "CODIGO", "CODIGOFORNECEDOR", "COMPONENTE"},
                  {{"01", 1, QDate(2024, 1, 1), "100", "A", "0007", "L1"}, {"01", 2, QDate(2024, 1, 1), "200", "B", "0007", "L2"},
                   {"01", 3, QDate(2024, 1, 1), "200", "C", "0007", "L3"}}}});
        TDM& dm = s.dm;
        dm.NFiscal.setCommandText(QStringLiteral("Select ") + table(u"NFISCAL").columnList() + QStringLiteral(" from NFISCAL order by DATARECEBIM"));
        dm.NFiscal.open();
        QCOMPARE(column(dm.Compras, QStringLiteral("COMPONENTE")), (QStringList{"L1"}));
        dm.NFiscal.next();
        QCOMPARE(dm.Compras.recordCount(), 2);
        QCOMPARE(dm.Compras.params(), (QList<Value>{"200", "0007"}));
        dm.NFiscal.close();
        QVERIFY(!dm.Compras.isOpen());
    }

    // Plain queries are read-only and run again when moved back to the start;
    // the report caches read with their plain query's text.
    void plainQueriesAndTheirCaches() {
        Suite s({{"BSPOAQUI", {"LOJA", "COMPONENTE", "DATANF"}, {{kLoja, "B", QDate(2024, 2, 1)}, {kLoja, "A", QDate(2024, 1, 1)}}}});
        TDM& dm = s.dm;
        dm.SQLQuery1.setCommandText(QStringLiteral("Select Count(*) as QDEREG from BSPOAQUI where LOJA = ?"), {kLoja});
        dm.SQLQuery1.open();
        QCOMPARE(dm.SQLQuery1.asInteger(u"QDEREG"), 2);
        s.other().execute(QStringLiteral("insert into BSPOAQUI (LOJA) values ('x')"));
        dm.SQLQuery1.first();
        QCOMPARE(dm.SQLQuery1.asInteger(u"QDEREG"), 2);
        dm.SQLQuery1.close();
        dm.SQLQuery1.setCommandText(QStringLiteral("Select Count(*) as QDEREG from BSPOAQUI"));
        dm.SQLQuery1.open();
        QCOMPARE(dm.SQLQuery1.asInteger(u"QDEREG"), 3);
        QVERIFY_THROWS_EXCEPTION(DbError, dm.SQLQuery1.edit());

        dm.qryAquisicoes.setCommandText(
            QStringLiteral("Select ") + table(u"BSPOAQUI").columnList() + QStringLiteral(" from BSPOAQUI where LOJA = ? order by DataNF,Componente"),
            {kLoja});
        dm.qryBSPOAqui.open();
        QCOMPARE(column(dm.qryBSPOAqui, QStringLiteral("COMPONENTE")), (QStringList{"A", "B"}));
    }

    void periodRowIsWrittenToTheWorkArea() {
        const TestDatabase work = TestDatabase::workArea();
        TDM2 dm2;
        dm2.SQLConnection1.setParams(work.params());
        dm2.Periodo.open();
        QVERIFY(dm2.Periodo.isEmpty());
        dm2.Periodo.append();
        dm2.Periodo.setValue(u"DATAINICIAL", QDate(2024, 10, 1));
        dm2.Periodo.setValue(u"DATAFINAL", QDate(2024, 12, 31));
        dm2.Periodo.post();
        dm2.Periodo.edit();
        dm2.Periodo.setValue(u"CHAVE", "Ç");
        dm2.Periodo.post();
        QCOMPARE(one(Connection(work.params()), QStringLiteral("select DATAINICIAL || ' ' || DATAFINAL || ' ' || CHAVE from PERIODO")),
                 Value("2024-10-01 2024-12-31 Ç"));
    }
};

QTEST_GUILESS_MAIN(TstResultSet)
#include "tst_resultset.moc"
