#include "routines/suitedata.h"
#include "support/testdb.h"
#include "ui/columnbinding.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace quenzo;
using quenzo::data::ResultSet;
using quenzo::data::Value;
using quenzo::test::TestDatabase;
using ui::ColumnBinder;

namespace {

// The period of a work area, with a field bound to each kind of column.
struct Bound {
    explicit Bound(const test::Fill& fill = {}) : work(TestDatabase::workArea(fill)) {
        workArea.connection.setParams(work.params());
        binder.bind(&start, QStringLiteral("DATAINICIAL"));
        binder.bind(&station, QStringLiteral("ESTACAO"));
        binder.bind(&orderNumber, QStringLiteral("NPEDIDO"));
    }
    ResultSet& period() { return workArea.period; }
    TestDatabase work;
    routines::WorkAreaData workArea;
    ColumnBinder binder{workArea.period, nullptr};
    QLineEdit start, station, orderNumber;
};

const test::Fill kOneRow = {{"PERIODO", {"DATAINICIAL", "ESTACAO", "NPEDIDO"}, {{QDate(2024, 10, 1), "07", 42}}}};

bool red(const QLineEdit& edit) { return edit.palette().color(QPalette::Text) == QColor(Qt::red); }

}  // namespace

class TstColumnBinding : public QObject {
    Q_OBJECT

private slots:
    void datesAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");  // ISO, "" for a null date, "x" for unreadable
        QTest::newRow("a date of this century") << "01/10/24" << "2024-10-01";
        QTest::newRow("first year of the window") << "01/01/75" << "1975-01-01";
        QTest::newRow("last year of the window") << "31/12/74" << "2074-12-31";
        QTest::newRow("leap day") << "29/02/24" << "2024-02-29";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("empty mask") << "__/__/__" << "";
        QTest::newRow("unfinished year") << "01/10/2_" << "x";
        QTest::newRow("no day") << "__/10/24" << "x";
        QTest::newRow("impossible day") << "31/02/24" << "x";
        QTest::newRow("month thirteen") << "01/13/24" << "x";
        QTest::newRow("four-digit year") << "01/10/2024" << "x";
    }
    void datesAsTyped() {
        QFETCH(QString, text);
        const std::optional<QDate> d = ui::dateFromText(text, 2025);
        QTEST(!d ? QStringLiteral("x") : d->toString(Qt::ISODate), "date");
    }

    void datesShown() {
        QCOMPARE(ui::textFromDate(QDate(2024, 10, 1)), QStringLiteral("01/10/24"));
        QCOMPARE(ui::textFromDate(QDate(1999, 12, 31)), QStringLiteral("31/12/99"));
        QCOMPARE(ui::textFromDate(QDate()), QString());
    }

    void digitsThroughMask_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole CNPJ") << "12345678000199" << "12.345.678/0001-99";
        QTest::newRow("without the optional digits") << "123456780001" << "12.345.678/0001";
        QTest::newRow("too many digits") << "1234567800019955" << "12.345.678/0001-9955";
        QTest::newRow("none") << "" << "";
    }
    void digitsThroughMask() {
        QFETCH(QString, digits);
        QTEST(ui::digitsThroughMask(digits, u"99.999.999/9999-00"), "shown");
    }

    // The fields follow the result set: empty and read-only while it is
    // closed, the current row's values once it opens, the values as they were
    // after a cancel.
    void fieldsFollowTheResultSet() {
        Bound b(kOneRow);
        QCOMPARE(b.start.displayText(), QStringLiteral("__/__/__"));
        QVERIFY(b.start.isReadOnly() && b.station.isReadOnly());
        b.period().open();
        QCOMPARE(b.start.displayText(), QStringLiteral("01/10/24"));
        QCOMPARE(b.station.text(), QStringLiteral("07"));
        QCOMPARE(b.orderNumber.text(), QStringLiteral("42"));
        QVERIFY(!b.start.isReadOnly());
        QCOMPARE(b.station.maxLength(), 2);

        b.station.selectAll();
        QTest::keyClicks(&b.station, QStringLiteral("9"));
        QCOMPARE(b.period().state(), ResultSet::State::Edit);
        QCOMPARE(b.period().asString(u"ESTACAO"), QStringLiteral("9"));
        b.period().cancel();
        QCOMPARE(b.station.text(), QStringLiteral("07"));

        b.period().close();
        QCOMPARE(b.station.text(), QString());
        QVERIFY(b.station.isReadOnly());
    }

    // Typing into a result set without rows starts one and keeps what was typed.
    void typingStartsARow() {
        Bound b;
        b.period().open();
        QVERIFY(b.period().isEmpty());
        QTest::keyClicks(&b.station, QStringLiteral("AB"));
        QCOMPARE(b.period().state(), ResultSet::State::Insert);
        QCOMPARE(b.station.text(), QStringLiteral("AB"));
        QCOMPARE(b.period().asString(u"ESTACAO"), QStringLiteral("AB"));
        b.period().post();
        QCOMPARE(b.period().recordCount(), 1);
        QCOMPARE(b.station.text(), QStringLiteral("AB"));
    }

    // A date is stored only once whole and possible; meanwhile the column is
    // NULL and the field says so in red.
    void datesStoredWhenWhole() {
        Bound b(kOneRow);
        b.period().open();
        b.start.setFocus();
        b.start.home(false);
        QTest::keyClicks(&b.start, QStringLiteral("3102"));
        QVERIFY(b.period().value(u"DATAINICIAL").isNull());
        QTest::keyClicks(&b.start, QStringLiteral("2"));
        QVERIFY(b.period().value(u"DATAINICIAL").isNull());
        QVERIFY(red(b.start));
        QTest::keyClicks(&b.start, QStringLiteral("4"));
        QVERIFY(b.period().value(u"DATAINICIAL").isNull());  // 31/02/24 is no date
        b.start.home(false);
        QTest::keyClicks(&b.start, QStringLiteral("29"));
        QCOMPARE(b.period().asDate(u"DATAINICIAL"), QDate(2024, 2, 29));
        QVERIFY(!red(b.start));

        b.start.selectAll();
        QTest::keyClick(&b.start, Qt::Key_Backspace);
        QVERIFY(b.period().value(u"DATAINICIAL").isNull());
        QVERIFY(!red(b.start));  // empty is a value: no date
    }

    void integersTakeDigitsOnly() {
        Bound b(kOneRow);
        b.period().open();
        b.orderNumber.setFocus();
        b.orderNumber.selectAll();
        QTest::keyClicks(&b.orderNumber, QStringLiteral("1x2"));
        QCOMPARE(b.orderNumber.text(), QStringLiteral("12"));
        QCOMPARE(b.period().value(u"NPEDIDO"), data::Value(12));
        b.orderNumber.selectAll();
        QTest::keyClick(&b.orderNumber, Qt::Key_Backspace);
        QVERIFY(b.period().value(u"NPEDIDO").isNull());
    }

    // A column set from elsewhere shows in its field; the field being typed
    // in is not refilled under the user's hands.
    void setColumnShowsInItsField() {
        Bound b(kOneRow);
        b.period().open();
        QSignalSpy written(&b.binder, &ColumnBinder::columnWritten);
        b.binder.setColumn(QStringLiteral("ESTACAO"), QStringLiteral("12"));
        QCOMPARE(b.station.text(), QStringLiteral("12"));
        QCOMPARE(written.size(), 1);
        QCOMPARE(b.binder.control(QStringLiteral("estacao")), &b.station);
        QCOMPARE(b.binder.control(QStringLiteral("CHAVE")), nullptr);
    }
};

QTEST_MAIN(TstColumnBinding)
#include "tst_columnbinding.moc"
