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
    explicit Suite(const Fill& fill = {}) : db(TestDatabase::suite(fill)), dm(loja) { dm.connection.setParams(db.params()); }
    Connection other() const { return Connection(db.params()); }
    QString loja = kLoja;
    TestDatabase db;
    SuiteData dm;
};

Value one(Connection c, const QString& sql, const QList<Value>& params = {}) { return c.query(sql, params).rows.at(0).at(0); }

QString select(QStringView tableName, const QString& rest) {
    return QStringLiteral("Select ") + table(tableName).columnList() + QStringLiteral(" from ") + tableName.toString() + u' ' + rest;
}

// The store's ledger; its store code is the query's one value.
const QString kLedger = select(u"ESTDET", QStringLiteral("where LOJA = ? order by COMPONENTE, DATA"));

QStringList column(ResultSet& r, const QString& field) {
    QStringList out;
    for (r.first(); !r.eof(); r.next()) out << r.asString(field);
    return out;
}

}  // namespace

class TstResultSet : public QObject {
    Q_OBJECT

private slots:
    // A new ledger row gets the store code; after the post the ledger is read
    // again and the current row is the one at the same position, whatever row
    // that now is.
    void appendedLedgerRowGetsTheStoreAndKeepsItsPosition() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE", "DATA"}, {{kLoja, "B", QDate(2024, 1, 2)}, {kLoja, "C", QDate(2024, 1, 3)}}}});
        ResultSet& e = s.dm.ledger;
        e.setCommandText(kLedger, {kLoja});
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
        s.dm.establishment.open();
        s.dm.establishment.append();
        QCOMPARE(s.dm.establishment.asString(u"CGC"), kLoja);
        s.dm.establishment.setValue(u"CGC", "99999999000100");
        s.dm.establishment.post();
        QCOMPARE(one(s.other(), QStringLiteral("select CGC from DADOSGER")), Value("99999999000100"));
    }

    // The store's establishment record is found by its exact code, quotes
    // and all, on `dm.establishment` as on the plain query over DADOSGER; an edit not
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
        s.dm.establishment.open();
        s.dm.establishment.edit();
        s.dm.establishment.setValue(u"FIRMA", "Não gravada");
        for (ResultSet* r : {&s.dm.establishment, &s.dm.establishmentQuery}) {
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
        ResultSet& e = s.dm.ledger;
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

        // A quantity its column cannot hold is refused, never written as
        // another number, and the message says where.
        e.edit();
        try {
            e.setValue(u"QDE", 1e9);
            QFAIL("a quantity beyond the column was taken");
        } catch (const ConversionError& error) {
            QCOMPARE(error.message(), QStringLiteral("EstDet: o valor 1000000000 não cabe na coluna QDE (15 dígitos, 6 decimais)"));
        }
        QVERIFY_THROWS_EXCEPTION(ConversionError, e.setValue(u"QDE", 1e300));
        e.setValue(u"QDE", -999999999.999999);
        e.post();
        QCOMPARE(one(s.other(), QStringLiteral("select QDE from ESTDET")), Value(Decimal{-999999999999999, 6}));
    }

    // Identical rows of a table without key columns are each written back on their own.
    void identicalKeylessRowsAreEditedOneByOne() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE", "QDE"}, {{kLoja, "GÊMEO", -1.0}, {kLoja, "GÊMEO", -1.0}}}});
        ResultSet& e = s.dm.ledger;
        e.open();
        e.edit();
        e.setValue(u"QDE", -2.0);
        e.post();
        e.next();
        e.edit();
        e.setValue(u"QDE", -3.0);
        e.post();
        e.first();
        e.remove();  // ledger has no rule after a delete: the deletion waits in the cache
        QCOMPARE(e.pendingChanges(), 1);
        QCOMPARE(e.applyUpdates(), 0);
        QCOMPARE(one(s.other(), QStringLiteral("select list(QDE) from ESTDET")), Value("-3.000000"));
    }

    // A row changed by another writer since it was read is not overwritten:
    // the change stays pending and the refresh is refused.
    void rowChangedByAnotherWriterIsRejected() {
        Suite s({{"BSPOES", {"LOJA", "COMPONENTE", "QDEENTRADA"}, {{kLoja, "A", "1"}, {kLoja, "B", "2"}}}});
        ResultSet& b = s.dm.balanceLines;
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

    // A result set over a query, with no table to find its rows by, finds a
    // row by all its values: a change that matches several rows is rejected
    // and none of them is touched.
    void changeMatchingSeveralRowsTouchesNone() {
        const QList<Value> twin = {kLoja, "COMP", Value(Decimal{20, 1})};
        Suite s({{"BSPOAQUI", {"LOJA", "COMPONENTE", "QDECOMPRADA"}, {twin, twin}}});
        ResultSet& c = s.dm.acquisitionsCache;
        c.open();
        c.edit();
        c.setValue(u"QDECOMPRADA", 5.0);
        c.post();
        QCOMPARE(c.applyUpdates(), 1);
        QVERIFY(c.rejections().join(u' ').contains(QStringLiteral("mais de um")));
        QCOMPARE(one(s.other(), QStringLiteral("select sum(QDECOMPRADA) from BSPOAQUI")), Value(Decimal{4000000, 6}));
    }

    // A keyed row is found by its key alone: another writer's change to its
    // other columns stays, and no other row is touched.
    void keyedRowsAreWrittenBackByTheirKeys() {
        const QString user = QStringLiteral("D'ÁGUA");
        Suite s({{"USUARIOS", {"USUARIO", "SENHA"}, {{"ANA", "1"}, {user, "2"}}},
                 {"BSPOES", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& u = s.dm.users;
        u.setCommandText(select(u"USUARIOS", QStringLiteral("where USUARIO = ?")), {user});
        u.open();
        s.other().execute(QStringLiteral("update USUARIOS set CODIGO = '7' where USUARIO = ?"), {user});
        u.edit();
        u.setValue(u"SENHA", "3");
        u.post();
        QCOMPARE(u.applyUpdates(), 0);
        QCOMPARE(one(s.other(), QStringLiteral("select CODIGO || ':' || SENHA from USUARIOS where USUARIO = ?"), {user}), Value("7:3"));
        QCOMPARE(one(s.other(), QStringLiteral("select SENHA from USUARIOS where USUARIO = 'ANA'")), Value("1"));

        ResultSet& b = s.dm.balanceLines;  // applied after a delete as well
        b.open();
        b.remove();
        QCOMPARE(b.recordCount(), 1);
        QCOMPARE(one(s.other(), QStringLiteral("select list(COMPONENTE) from BSPOES")), Value("B"));
    }

    void editingIsCancelledOrPostedWhenMoving() {
        Suite s({{"BSPOES", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& b = s.dm.balanceLines;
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

    // A post's re-read shows the database as it is at the post, other
    // writers' rows included, and not as it is when the cache is next used.
    void cacheIsTheDatabaseAtThePost() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& e = s.dm.ledger;
        e.setCommandText(kLedger, {kLoja});
        e.open();
        s.other().execute(QStringLiteral("insert into ESTDET (LOJA, COMPONENTE) values (?, 'C')"), {kLoja});
        e.edit();
        e.setValue(u"SALDOFINAL", 1);
        e.post();
        s.other().execute(QStringLiteral("delete from ESTDET"));
        QCOMPARE(column(e, QStringLiteral("COMPONENTE")), (QStringList{"A", "B", "C"}));
    }

    // A row that leaves the query with its post takes the current position
    // to where the re-read puts it, and a new row starts from there.
    void insertAfterARowLeftStartsFromTheRereadPosition() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}, {kLoja, "C"}, {kLoja, "D"}}}});
        ResultSet& e = s.dm.ledger;
        e.setCommandText(kLedger, {kLoja});
        e.open();
        e.moveBy(2);
        e.edit();
        e.setValue(u"LOJA", "99999999000100");  // C leaves
        e.post();
        e.insert();
        QCOMPARE(e.recordCount(), 4);
        QCOMPARE(e.recNo(), 3);
        e.cancel();
        QCOMPARE(e.recordCount(), 3);
        QCOMPARE(e.asString(u"COMPONENTE"), QStringLiteral("D"));
        e.prior();
        QCOMPARE(e.asString(u"COMPONENTE"), QStringLiteral("B"));
    }

    // Plain queries are read-only and run again when moved back to the start;
    // the report caches read with their plain query's text and values.
    void plainQueriesAndTheirCaches() {
        Suite s({{"BSPOAQUI", {"LOJA", "COMPONENTE", "DATANF"}, {{kLoja, "B", QDate(2024, 2, 1)}, {kLoja, "A", QDate(2024, 1, 1)}}}});
        ResultSet count(QStringLiteral("Contagem"), s.dm.connection, nullptr, {}, ResultSet::Kind::Plain);
        count.setCommandText(QStringLiteral("Select Count(*) as QDEREG from BSPOAQUI where LOJA = ?"), {kLoja});
        count.open();
        QCOMPARE(count.asInteger(u"QDEREG"), 2);
        s.other().execute(QStringLiteral("insert into BSPOAQUI (LOJA, COMPONENTE, DATANF) values (?, 'C', '2024-03-01')"), {kLoja});
        s.other().execute(QStringLiteral("insert into BSPOAQUI (LOJA, COMPONENTE) values ('x', 'D')"));
        QCOMPARE(count.asInteger(u"QDEREG"), 2);
        count.first();
        QCOMPARE(count.asInteger(u"QDEREG"), 3);
        QVERIFY_THROWS_EXCEPTION(DbError, count.edit());

        SuiteData& dm = s.dm;
        dm.acquisitionsQuery.setCommandText(select(u"BSPOAQUI", QStringLiteral("where LOJA = ? order by DataNF,Componente")), {kLoja});
        dm.acquisitionsCache.open();
        QCOMPARE(column(dm.acquisitionsCache, QStringLiteral("COMPONENTE")), (QStringList{"A", "B", "C"}));
    }

    void periodRowIsWrittenToTheWorkArea() {
        const TestDatabase work = TestDatabase::workArea();
        WorkAreaData dm2;
        dm2.connection.setParams(work.params());
        dm2.period.open();
        QVERIFY(dm2.period.isEmpty());
        dm2.period.append();
        dm2.period.setValue(u"DATAINICIAL", QDate(2024, 10, 1));
        dm2.period.setValue(u"DATAFINAL", QDate(2024, 12, 31));
        dm2.period.post();
        dm2.period.edit();
        dm2.period.setValue(u"CHAVE", "Ç");
        dm2.period.post();
        QCOMPARE(one(Connection(work.params()), QStringLiteral("select DATAINICIAL || ' ' || DATAFINAL || ' ' || CHAVE from PERIODO")),
                 Value("2024-10-01 2024-12-31 Ç"));
    }
};

QTEST_GUILESS_MAIN(TstResultSet)
#include "tst_resultset.moc"
