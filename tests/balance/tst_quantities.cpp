#include "routines/lookups.h"
#include "balance/quantities.h"
#include "balance/reading.h"
#include "routines/suitedata.h"
#include "suiteof.h"

#include <QTest>

using namespace quenzo;
using namespace quenzo::balance;
using quenzo::data::Value;
using quenzo::test::Fill;
using quenzo::test::TestDatabase;

namespace {

const QString kLoja = QStringLiteral("12345678000199");

// Register names whose letters the server's UPPER and the suite's rule
// treat differently on a WIN1252 database.
const Fill kRegister = {
    {"COMPONEN",
     {"CODIGO", "COMPONENTE", "GRUPO", "UNID", "CONTROLADA", "FATORCORRECAO"},
     {{"001", "Ácido bórico", "MP", "G", "S", 1.5},
      {"002", "tintura d'ópio", "MP", "ML", "Sim", nullptr},
      {"003", "MORFINA", "PSICO", "MG", "n", nullptr},
      {"004", "ÁCIDO BÓRICO", "MP", "KG", "s", nullptr},
      {"00000000000000000005", "CODIGO LONGO", "MP", "UN", "S", nullptr}}},
    {"CONVUNID",
     {"UNIDORIG", "UNIDDEST", "DIVISOR"},
     {{"MG", "G", 1000.0}, {"KG", "G", 0.0}, {"L", "ML", nullptr}, {"G'", "MG", 7.0}, {"UN ", "CP", 10.0}, {"UN", "CP", 20.0}}},
    {"TABLAB", {"LABORATORIO", "LOJA"}, {{"LAB CENTRAL", kLoja}, {"OUTRO", "99999999000100"}}},
};

}  // namespace

class TstQuantities : public QObject {
    Q_OBJECT

private slots:
    void rounding_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("tie, even digit kept") << "0.0000" << 0.00125 << 0.0012;
        QTest::newRow("tie, odd digit up") << "0.0000" << 0.00135 << 0.0014;
        QTest::newRow("tie, carry") << "0.0000" << 0.00195 << 0.002;
        QTest::newRow("tie, carry past the point") << "0.0000" << 0.99995 << 1.0;
        QTest::newRow("whole number") << "0.0000" << 7.0 << 7.0;
        QTest::newRow("above a half") << "0.0000" << 0.00126 << 0.0013;
        QTest::newRow("below a half") << "0.0000" << 0.00124 << 0.0012;
        QTest::newRow("tie seen at two more decimals") << "0.0000" << 0.0012500001 << 0.0012;
        QTest::newRow("just under an odd tie") << "0.0000" << 0.0013499999 << 0.0014;
        QTest::newRow("negative, odd digit away from zero") << "0.0000" << -0.00135 << -0.0014;
        QTest::newRow("negative, carry") << "0.0000" << -0.00195 << -0.002;
        QTest::newRow("negative to zero") << "0.0000" << -0.00001 << 0.0;
        QTest::newRow("large value, tie") << "0.0000" << 123456.78905 << 123456.789;
        QTest::newRow("three decimals, even tie") << "0.000" << 2.0005 << 2.0;
        QTest::newRow("three decimals, negative even tie") << "0.000" << -1.2345 << -1.234;
        QTest::newRow("three decimals, no tie") << "0.000" << 1.23449 << 1.234;
        QTest::newRow("three decimals, odd tie") << "0.000" << 1.2355 << 1.236;
        // Doubles 1/32 apart here: the tie is exact, its units pass 53 bits,
        // and only the decimal .0938 read back gives the double nearest to it.
        QTest::newRow("odd tie, units past 53 bits") << "0.0000" << 274978762344705.09375 << 274978762344705.09375;
    }
    void rounding() {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(double, expected);
        // Exactly the double nearest to the rounded decimal: a fuzzy comparison
        // would let the last bits go astray.
        const double got = roundQuantity(mask, value);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 gave %2").arg(value, 0, 'g', 17).arg(got, 0, 'g', 17)));
    }

    void conversion_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("divisor");
        QTest::newRow("pair in its order") << "MG" << "G" << 1000.0;
        QTest::newRow("pair the other way round") << "G" << "MG" << 1.0;
        QTest::newRow("divisor 0") << "KG" << "G" << 0.0;
        QTest::newRow("divisor empty") << "L" << "ML" << 0.0;
        QTest::newRow("no row") << "UI" << "MUI" << 1.0;
        QTest::newRow("trailing blank is another unit") << "MG " << "G" << 1.0;
        QTest::newRow("letter case counts") << "mg" << "G" << 1.0;
        QTest::newRow("quote in a unit") << "G'" << "MG" << 7.0;
        // The server finds "UN " first for "UN", and its units are not the pair.
        QTest::newRow("the first row found decides") << "UN" << "CP" << 1.0;
    }
    void conversion() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, divisor);
        const TestDatabase db = TestDatabase::suite(kRegister);
        data::Connection c(db.params());
        Reader reader(c);
        QCOMPARE(Lookups::read(reader).conversionDivisor(from, to), divisor);
    }

    void laboratory() {
        const TestDatabase db = TestDatabase::suite(kRegister);
        data::Connection c(db.params());
        Reader reader(c);
        QCOMPARE(storeLaboratory(reader, kLoja), QStringLiteral("LAB CENTRAL"));
        QCOMPARE(storeLaboratory(reader, QStringLiteral("99999999000100")), QStringLiteral("OUTRO"));
        QCOMPARE(storeLaboratory(reader, QStringLiteral("11111111000111")), QString());
        QCOMPARE(storeLaboratory(reader, QStringLiteral("1234'")), QString());
    }

    // The suite's rule on either kind of database: the description and the
    // register name upper-cased a to z only must be equal.
    void registerByDescription_data() {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");  // empty: not found
        for (const QString& charset : {QStringLiteral("WIN1252"), QStringLiteral("NONE")}) {
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(charset + u' ' + QString::fromUtf8(name))) << charset; };
            row("as registered") << "Ácido bórico" << "001";
            row("a to z upper-cased") << "ÁCIDO BóRICO" << "001";
            row("other letter case of a to z") << "áCIDO BóRICO" << "";
            row("accents upper-cased: the other name") << "ÁCIDO BÓRICO" << "004";
            row("apostrophe") << "tintura d'ópio" << "002";
            row("apostrophe, upper-cased a to z") << "TINTURA D'óPIO" << "002";
            row("apostrophe, accent upper-cased") << "TINTURA D'ÓPIO" << "";
            row("lower case of a plain name") << "morfina" << "003";
            row("trailing blank") << "morfina " << "";
            row("not registered") << "CODEÍNA" << "";
        }
    }
    void registerByDescription() {
        QFETCH(QString, charset);
        QFETCH(QString, description);
        QFETCH(QString, code);
        const TestDatabase db = test::suiteOf(charset, kRegister);
        data::Connection c(db.params());
        Reader reader(c);
        Lookups lookups = Lookups::read(reader);
        for (int pass = 0; pass < 2; ++pass) {
            const std::optional<Component> found = lookups.byDescription(description);
            QCOMPARE(found ? found->code : QString(), code);
            if (code == u"001") {
                QCOMPARE(found->substance, QStringLiteral("Ácido bórico"));
                QCOMPARE(found->correctionFactor, 1.5);
                QVERIFY(found->controlled());
            }
        }
    }

    void registerByCode() {
        const TestDatabase db = TestDatabase::suite(kRegister);
        data::Connection c(db.params());
        Reader reader(c);
        const Lookups lookups = Lookups::read(reader);
        const std::optional<Component> morfina = lookups.byCode(QStringLiteral("003"));
        QVERIFY(morfina);
        QCOMPARE(morfina->substance, QStringLiteral("MORFINA"));
        QCOMPARE(morfina->group, QStringLiteral("PSICO"));
        QVERIFY(!morfina->controlled());
        QVERIFY(lookups.byCode(QStringLiteral("002"))->controlled());
        QVERIFY(!lookups.byCode(QStringLiteral("003 ")));  // the server's equality ignores the blank; the rule does not
        QVERIFY(!lookups.byCode(QStringLiteral("0'1")));
        // Found by the whole code; the run works with its first 13 characters.
        QCOMPARE(lookups.byCode(QStringLiteral("00000000000000000005"))->code, QStringLiteral("0000000000000"));
    }
};

QTEST_GUILESS_MAIN(TstQuantities)
#include "tst_quantities.moc"
