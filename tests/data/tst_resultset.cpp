#include "data/tables.h"
#include "routines/suitedata.h"
#include "support/testdb.h"

#include <QTest>

using namespace quenzo::data;
using quenzo::routines::SuiteData;
using quenzo::routines::WorkAreaData;
using quenzo::test::Fill;
using quenzo::test::TestDatabase;

namespace {

const QString kLoja = QStringLiteral("12345678000199");

// The suite's data on a fresh database, and a cursor over any of its tables.
struct Suite {
    explicit Suite(const Fill& fill = {}) : db(TestDatabase::suite(fill)), suite(loja) { suite.connection.setParams(db.params()); }
    Connection other() const { return Connection(db.params()); }
    ResultSet over(QStringView name) { return ResultSet(name.toString(), suite.connection, table(name)); }
    QString loja = kLoja;
    TestDatabase db;
    SuiteData suite;
};

Value one(Connection c, const QString& sql, const QList<Value>& params = {}) { return c.query(sql, params).rows.at(0).at(0); }

QStringList column(ResultSet& r, const QString& field) {
    QStringList out;
    for (int i = 0; i < r.recordCount(); ++i) out << r.valueAt(i, field).toString();
    return out;
}

}  // namespace

class TstResultSet : public QObject {
    Q_OBJECT

private slots:
    // A new record gets the store's code, which the editor may still
    // overwrite; the post writes it and reads the records again, the current
    // one at the same position.
    void appendedRecordGetsTheStoreAndKeepsItsPosition() {
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{"11111111000111", "Primeira"}, {"22222222000122", "Segunda"}}}});
        ResultSet& e = s.suite.establishment;
        e.open();
        e.append();
        QCOMPARE(e.asString(u"CGC"), kLoja);
        e.setValue(u"FIRMA", "Botica D'Ávila");
        e.post();
        QCOMPARE(e.state(), ResultSet::State::Browse);
        QCOMPARE(e.recordCount(), 3);
        QCOMPARE(e.recNo(), 3);
        QCOMPARE(one(s.other(), QStringLiteral("select FIRMA from DADOSGER where CGC = ?"), {kLoja}), Value("Botica D'Ávila"));
        e.append();
        e.setValue(u"CGC", "99999999000100");
        e.post();
        QCOMPARE(one(s.other(), QStringLiteral("select count(*) from DADOSGER where CGC = '99999999000100'")), Value(1));
    }

    // The store's record is found by its exact code, quotes and all; an edit
    // not posted is dropped when the records are opened again.
    void storeRecord_data() {
        QTest::addColumn<QString>("loja");
        QTest::addColumn<QString>("firma");  // empty: no record
        QTest::newRow("the store's") << kLoja << "Botica";
        QTest::newRow("a quote in the code") << "12'45" << "Aspas";
        QTest::newRow("a shorter code is another store") << "12'4" << "";
        QTest::newRow("no record") << "99999999000100" << "";
    }
    void storeRecord() {
        QFETCH(QString, loja);
        QFETCH(QString, firma);
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{kLoja, "Botica"}, {"12'45", "Aspas"}, {"12'456", "Outra"}}}});
        s.loja = loja;
        ResultSet& e = s.suite.establishment;
        e.open();
        e.edit();
        e.setValue(u"FIRMA", "Não gravada");
        s.suite.openStoreRecord();
        QCOMPARE(e.state(), ResultSet::State::Browse);
        QCOMPARE(e.recordCount(), firma.isEmpty() ? 0 : 1);
        if (!firma.isEmpty()) {
            QCOMPARE(e.asString(u"CGC"), loja);
            QTEST(e.asString(u"FIRMA"), "firma");
        }
        QCOMPARE(one(s.other(), QStringLiteral("select FIRMA from DADOSGER where CGC = ?"), {kLoja}), Value("Botica"));
    }

    // Texts are cut to their columns; a number its column cannot hold is
    // refused, never written as another number, and the message says where.
    void textsAreCutAndNumbersRefused() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE"}, {{kLoja, "X"}}}});
        ResultSet e = s.over(u"ESTDET");
        e.open();
        QVERIFY(e.value(u"QDE").isNull());
        e.edit();
        e.setValue(u"COMPONENTE", QString(50, u'Ç'));
        e.setValue(u"QDE", 1.0000004);  // six decimals, as the column keeps them
        QCOMPARE(e.asString(u"COMPONENTE"), QString(40, u'Ç'));
        e.post();
        QCOMPARE(e.asString(u"COMPONENTE"), QString(40, u'Ç'));
        QCOMPARE(e.value(u"QDE"), Value(Decimal{1000000, 6}));

        e.edit();
        try {
            e.setValue(u"QDE", 1e9);
            QFAIL("a quantity beyond the column was taken");
        } catch (const ConversionError& error) {
            QCOMPARE(error.message(), QStringLiteral("ESTDET: o valor 1000000000 não cabe na coluna QDE (15 dígitos, 6 decimais)"));
        }
        QVERIFY_THROWS_EXCEPTION(ConversionError, e.setValue(u"QDE", 1e300));
        e.setValue(u"QDE", -999999999.999999);
        e.post();
        QCOMPARE(one(s.other(), QStringLiteral("select QDE from ESTDET")), Value(Decimal{-999999999999999, 6}));
    }

    // Identical rows of a table without key columns are each written on
    // their own, found by the database's row identity.
    void identicalRowsAreEditedOneByOne() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE", "QDE"}, {{kLoja, "GÊMEO", -1.0}, {kLoja, "GÊMEO", -1.0}}}});
        ResultSet e = s.over(u"ESTDET");
        e.open();
        e.edit();
        e.setValue(u"QDE", -2.0);
        e.post();
        e.moveBy(1);
        e.edit();
        e.setValue(u"QDE", -3.0);
        e.post();
        QCOMPARE(one(s.other(), QStringLiteral("select list(QDE) from (select QDE from ESTDET order by QDE)")), Value("-3.000000,-2.000000"));
    }

    // A row another user changed since it was read is not overwritten: the
    // post is refused, nothing is written, and the row stays being edited
    // until it is posted again or the records are opened again.
    void rowChangedByAnotherUserIsRefused() {
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{kLoja, "A"}, {"22222222000122", "B"}}}});
        ResultSet& e = s.suite.establishment;
        e.open();
        s.other().execute(QStringLiteral("update DADOSGER set FIRMA = 'outro' where CGC = ?"), {kLoja});
        e.edit();
        e.setValue(u"FIRMA", "meu");
        try {
            e.post();
            QFAIL("a stale row was written");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), QStringLiteral("DadosGer: o registro não foi gravado em DADOSGER: o registro não foi encontrado como foi "
                                                     "lido: outro usuário o alterou ou excluiu"));
        }
        QCOMPARE(e.state(), ResultSet::State::Edit);
        QCOMPARE(e.asString(u"FIRMA"), QStringLiteral("meu"));
        QCOMPARE(one(s.other(), QStringLiteral("select FIRMA from DADOSGER where CGC = ?"), {kLoja}), Value("outro"));
        s.suite.openStoreRecord();
        QCOMPARE(e.asString(u"FIRMA"), QStringLiteral("outro"));
    }

    void editingIsCancelledOrPostedWhenMoving() {
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& e = s.suite.establishment;
        e.open();
        e.append();
        e.setValue(u"FIRMA", "C");
        e.cancel();
        QCOMPARE(e.recordCount(), 2);
        QCOMPARE(e.asString(u"FIRMA"), QStringLiteral("A"));
        e.edit();
        e.setValue(u"FIRMA", "Z");
        e.cancel();
        QCOMPARE(e.asString(u"FIRMA"), QStringLiteral("A"));
        e.edit();
        e.setValue(u"FIRMA", "Z");
        e.moveBy(1);  // a changed row is posted before moving
        QCOMPARE(one(s.other(), QStringLiteral("select list(FIRMA) from DADOSGER")), Value("Z,B"));
        QVERIFY_THROWS_EXCEPTION(DbError, e.setValue(u"FIRMA", "fora de edição"));
        QVERIFY_THROWS_EXCEPTION(DbError, e.value(u"NAOEXISTE"));

        // A new row holding only what the store-code rule filled in is no
        // change: moving away drops it instead of writing an empty record.
        e.append();
        e.first();
        QCOMPARE(e.recordCount(), 2);
        QCOMPARE(one(s.other(), QStringLiteral("select count(*) from DADOSGER")), Value(2));
    }

    // A post's re-read shows the database as it is at the post, other
    // users' rows included, and not as it is when the cache is next used.
    void cacheIsTheDatabaseAtThePost() {
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{kLoja, "A"}, {kLoja, "B"}}}});
        ResultSet& e = s.suite.establishment;
        e.open();
        s.other().execute(QStringLiteral("insert into DADOSGER (CGC, FIRMA) values (?, 'C')"), {kLoja});
        e.edit();
        e.setValue(u"CIDADE", "Campinas");
        e.post();
        s.other().execute(QStringLiteral("delete from DADOSGER"));
        QCOMPARE(column(e, QStringLiteral("FIRMA")), (QStringList{"A", "B", "C"}));
    }

    // A row that leaves the filter with its post takes the current position
    // to where the re-read puts it, and a new row starts from there.
    void insertAfterARowLeftStartsFromTheRereadPosition() {
        Suite s({{"DADOSGER", {"CGC", "FIRMA"}, {{kLoja, "A"}, {kLoja, "B"}, {kLoja, "C"}, {kLoja, "D"}}}});
        ResultSet& e = s.suite.establishment;
        s.suite.openStoreRecord();
        e.moveBy(2);
        e.edit();
        e.setValue(u"CGC", "99999999000100");  // C leaves
        e.post();
        e.insert();
        QCOMPARE(e.recordCount(), 4);
        QCOMPARE(e.recNo(), 3);
        e.cancel();
        QCOMPARE(e.recordCount(), 3);
        QCOMPARE(e.asString(u"FIRMA"), QStringLiteral("D"));
        e.moveBy(-1);
        QCOMPARE(e.asString(u"FIRMA"), QStringLiteral("B"));
    }

    void periodRowIsWrittenToTheWorkArea() {
        const TestDatabase work = TestDatabase::workArea();
        WorkAreaData workArea;
        workArea.connection.setParams(work.params());
        workArea.period.open();
        QVERIFY(workArea.period.isEmpty());
        workArea.period.append();
        workArea.period.setValue(u"DATAINICIAL", QDate(2024, 10, 1));
        workArea.period.setValue(u"DATAFINAL", QDate(2024, 12, 31));
        workArea.period.post();
        workArea.period.edit();
        workArea.period.setValue(u"CHAVE", "Ç");
        workArea.period.post();
        QCOMPARE(one(Connection(work.params()), QStringLiteral("select DATAINICIAL || ' ' || DATAFINAL || ' ' || CHAVE from PERIODO")),
                 Value("2024-10-01 2024-12-31 Ç"));
    }
};

QTEST_GUILESS_MAIN(TstResultSet)
#include "tst_resultset.moc"
