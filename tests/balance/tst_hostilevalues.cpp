// Quotes, backslashes, accents, control characters and texts at the width
// of their columns, in every value the balance run puts into a query or a
// ledger row, on suite databases of either character set.
#include "balancefixture.h"

#include <QTest>

#include <algorithm>

using namespace quenzo;
using quenzo::data::Value;
using namespace quenzo::test;

namespace {

// One substance of the register under a hostile name, bought, used in a
// formula and lost in the quarter.
struct Hostile {
    QString description;  // register, order line, purchase line and loss alike
    QString code;
    QString unit;       // of the register, the purchase and the loss
    QString dcb;
};

const QList<Hostile> kHostile = {
    // single and double quotes
    {QStringLiteral("D'ÁGUA \"FORTE\" ''"), QStringLiteral("Q'1\"'"), QStringLiteral("G'\""), QStringLiteral("0'\"9")},
    // backslashes
    {QStringLiteral("PÓ\\FINO\\ C:\\x\\"), QStringLiteral("B\\1\\"), QStringLiteral("G\\"), QStringLiteral("\\0\\")},
    // accented letters
    {QStringLiteral("áçãõéÉÇ ÁCIDO BÓRICO"), QStringLiteral("ÁÇ1é"), QStringLiteral("Ç"), QStringLiteral("ÉÇ1")},
    // tab, CR and LF
    {QStringLiteral("TINTURA\tDE\r\nÓPIO"), QStringLiteral("T\t1\r"), QStringLiteral("G"), QStringLiteral("D\t1")},
    // control character and a percent sign
    {QStringLiteral("MORFINA\x01 %1 %2"), QStringLiteral("M\x01%1"), QStringLiteral("G"),
     QStringLiteral("%1\x01")},
    // exactly the 40 characters of the ledger
    {QStringLiteral("SOLUÇÃO D'ÁGUA \"OXIGENADA\" 10 VOL\\1 LITR"), QStringLiteral("L40'"),
     QStringLiteral("ML"), QStringLiteral("L'40")},
};

const QDate kDay(2024, 2, 1);

}  // namespace

class TstHostileValues : public QObject {
    Q_OBJECT

private slots:
    void throughTheBalance_data() {
        QTest::addColumn<QString>("charset");
        QTest::newRow("WIN1252") << "WIN1252";
        QTest::newRow("NONE") << "NONE";
    }
    // Every row matches its own register row exactly, and only it: the same
    // name with a trailing control character or blank is a different name.
    void throughTheBalance() {
        QFETCH(QString, charset);
        QCOMPARE(kHostile.last().description.size(), 40);
        const QString longName = QStringLiteral("PÓ DE ÓPIO 'PADRONIZADO' EM FRASCO \"ÂMBAR\" 45");  // 45 of COMPONEN's 70
        TableRows register_{"COMPONEN", {"CODIGO", "COMPONENTE", "UNID", "CONTROLADA", "DCB", "LISTA"}, {}};
        TableRows orders = pedidos({}), formulas = pediform({}), lines = compedid({}), invoices = nfiscal({}),
                  purchases = compras({}), lost = perdas({});
        QStringList ledger, balance, missing;
        // The exits' unit has no conversion to any register unit: each pair
        // is listed once, in the order met, with its uses.
        QList<std::pair<QString, int>> unconverted;
        int n = 0;
        for (const Hostile& h : kHostile) {
            ++n;
            register_.rows.append({h.code, h.description, h.unit, "S", h.dcb, "A1"});
            orders.rows.append({"01", n, kDay, QTime(8, 0), "PEDIDO", "LAB1"});
            formulas.rows.append({"01", n, 1, 0, nullptr, 1, 1});
            // Another unit than the register's: converted through CONVUNID,
            // which has no row for it, so the quantity stays as it is.
            lines.rows.append({"01", n, 1, 1, h.description, "M'\\", 1.0, nullptr, nullptr});
            const auto pair = std::find_if(unconverted.begin(), unconverted.end(), [&](const auto& u) { return u.first == h.unit; });
            if (pair == unconverted.end()) unconverted.append({h.unit, 1});
            else ++pair->second;
            // A number of 10 and a supplier code of 4 characters, at their widths.
            const QString nf = QStringLiteral("N'\"\\%1ÇÃ\t\r\n").arg(n).left(10);
            const QString supplier = QStringLiteral("'\\\"%1").arg(n).left(4);
            invoices.rows.append({"01", n, kDay, nf, supplier, kDay});
            purchases.rows.append({"01", n, kDay, nf, supplier, h.description, h.code, "Forn'\"\\", "L'\\\t", 3.0, h.unit});
            lost.rows.append({"01", n, at(kDay, 9), h.description, 2.0, h.unit, "Perda d'\"\\", "LAB1"});
            ledger << h.code + u'|' + h.description + QStringLiteral("|-1.000000") << h.code + u'|' + h.description + QStringLiteral("|3.000000")
                   << h.code + u'|' + h.description + QStringLiteral("|-2.000000");
            balance << h.dcb + u'|' + h.description + QStringLiteral("|3,0000|1,0000|2,0000");
            if (h.description.size() < 40) {
                for (const QString& near : {h.description + u'\x01', h.description + u' '}) {
                    lines.rows.append({"01", n, 1, int(lines.rows.size()) + 1, near, h.unit, 1.0, nullptr, nullptr});
                    missing << near;
                }
            }
        }
        // A register name longer than the ledger's 40 characters: its
        // purchase is written cut to 40, which no register row answers, and
        // the panel says so instead of leaving it out silently.
        ++n;
        register_.rows.append({"P45", longName, "G", "S", "45", "A1"});
        invoices.rows.append({"01", n, kDay, "NF45", "45", kDay});
        purchases.rows.append({"01", n, kDay, "NF45", "45", longName, "P45", "F", "L", 1.0, "G"});
        ledger << QStringLiteral("P45|") + longName.left(40) + QStringLiteral("|1.000000");

        BalanceRun r(balanceBase() + Fill{register_, orders, formulas, lines, invoices, purchases, lost}, charset);
        r.go();

        QStringList written = r.rows(QStringLiteral("select CODIGO || '|' || COMPONENTE || '|' || QDE from ESTDET where LOJA = ?"), {kLoja});
        written.sort();
        ledger.sort();
        QCOMPARE(written, ledger);

        QStringList lineRows = r.lines(QStringLiteral("DCB || '|' || COMPONENTE || '|' || QDEENTRADA || '|' || QDESAIDA || '|' || QDEPERDAS"));
        lineRows.sort();
        balance.sort();
        QCOMPARE(lineRows, balance);

        const QStringList leftOut = {QString(), QStringLiteral("   NÃO INCLUÍDOS NO BALANÇO"), QStringLiteral("   ") + QString(34, u'-'),
                                     longName.left(40) + QStringLiteral(" - não está no cadastro de componentes (código P45)")};
        QStringList conversions = {QString(), QStringLiteral("   CONVERSÕES DE UNIDADE NÃO CADASTRADAS"),
                                   QStringLiteral("   (origem → destino; quantidades somadas sem conversão)"), QStringLiteral("   ") + QString(34, u'-')};
        for (const auto& [unit, uses] : unconverted)
            conversions << QStringLiteral("M'\\ → %1 (%2 %3)").arg(unit).arg(uses).arg(uses == 1 ? QStringLiteral("lançamento") : QStringLiteral("lançamentos"));
        QCOMPARE(r.view.consistency, kHeader + missing + conversions + leftOut);
        // Only the run's note on the missing opening count: no database error.
        QCOMPARE(r.sink.messages.size(), 1);
        QVERIFY(r.sink.messages[0].text.startsWith(QStringLiteral("Não existe um balanço para a data")));
        QCOMPARE(r.reports.runs.size(), 1);
    }

    // A balance the ledger cannot hold stops the run at the row that
    // reaches it, named, before any balance line or form.
    void balancesBeyondTheLedgersDigits_data() {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("reason");
        const QString morfina = QStringLiteral("MORFINA");
        QTest::newRow("running balance")
            << Scenario().purchase(QDate(2024, 2, 1), "M01", morfina, 6e8).purchase(QDate(2024, 2, 2), "M01", morfina, 6e8).fill()
            << "MORFINA em 02/02/2024 (NF: NF2 Lote: L1 (FORN))" << "o valor 1200000000 não cabe na coluna SALDOFINAL (15 dígitos, 6 decimais)";
        QTest::newRow("opening count")
            << Scenario().count(kStart, "M01", 5e9).dispense(QDate(2024, 2, 1), morfina, 1.0).fill()
            << "MORFINA em 01/02/2024 (Fórmula: 1 do Pedido: 01.1)" << "o valor 5000000000 não cabe na coluna SALDOANTERIOR (15 dígitos, 6 decimais)";
        QTest::newRow("opening count of a product without movements")
            << Scenario().count(kStart, "M01", data::Decimal{5'000'000'000'000'000, 6}).fill() << "MORFINA em 01/01/2024 (Saldo Inicial)"
            << "o valor 5000000000 não cabe na coluna SALDOANTERIOR (15 dígitos, 6 decimais)";
    }
    void balancesBeyondTheLedgersDigits() {
        QFETCH(Fill, fill);
        QFETCH(QString, row);
        QFETCH(QString, reason);
        BalanceRun r(fill);
        try {
            r.go();
            QFAIL("the run went on");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível gravar o saldo do estoque detalhado de ") + row + QStringLiteral(": ") +
                                      reason + QStringLiteral(".\r\rO cálculo do balanço foi interrompido."));
        }
        QVERIFY(r.reports.runs.isEmpty());
        QVERIFY(!r.view.progressVisible);
    }
};

QTEST_GUILESS_MAIN(TstHostileValues)
#include "tst_hostilevalues.moc"
