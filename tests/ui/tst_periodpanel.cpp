#include "ui/periodpanel.h"
#include "ui/windowfixture.h"
#include "support/named.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quenzo;
using namespace quenzo::test;
using quenzo::data::Value;

namespace {

const QString kPeriodSql = QStringLiteral("select DATAINICIAL, DATAFINAL, CHAVE from PERIODO");

// PERIODO with the first quarter of 2024 and a column the panel leaves alone.
const Fill kFirstQuarter = {{"PERIODO", {"DATAINICIAL", "DATAFINAL", "CHAVE"}, {{QDate(2024, 1, 1), QDate(2024, 3, 31), "K"}}}};

// The window logged in with the gates lifted and the balance run replaced by
// one that records what PERIODO held when it started.
struct Balance : Window {
    explicit Balance(const Fill& period = kFirstQuarter) : Window(kCutOver, kUsersAndStore, period) {
        ready();
        window->setGatesLifted(true);
        ui::Routines rotinas;
        rotinas.runBalance = [this](RoutineContext& ctx) {
            runs << rows(work, kPeriodSql).join(u';');
            periodOpenAtRun = ctx.workArea.period.isOpen();
            panelShownAtRun = named<ui::PeriodPanel>(window, "periodPanel")->isVisible();
        };
        window->setRoutines(rotinas);
    }
    ui::PeriodPanel& panel() { return *named<ui::PeriodPanel>(window, "periodPanel"); }
    // Types over a date field from its first position, as the mask lets one.
    void typeDate(QLineEdit* field, const QString& digits) {
        field->setFocus();
        field->home(false);
        QTest::keyClicks(field, digits);
    }

    QStringList runs;
    bool periodOpenAtRun = true;
    bool panelShownAtRun = true;
};

}  // namespace

class TstPeriodPanel : public QObject {
    Q_OBJECT

private slots:
    void armedByTheBalanceEntry() {
        Balance b;
        named<QAction>(b.window, "calculateAction")->trigger();
        ui::PeriodPanel& p = b.panel();
        QVERIFY(p.armedForBalance());
        QVERIFY(p.isVisible());
        QCOMPARE(p.geometry(), QRect(225, 134, 330, 157));
        QCOMPARE(b.workArea.period.state(), data::ResultSet::State::Edit);
        QCOMPARE(QApplication::focusWidget(), named<QLineEdit>(p, "startDateEdit"));
        QCOMPARE(named<QLineEdit>(p, "startDateEdit")->displayText(), QStringLiteral("01/01/24"));
        QCOMPARE(named<QLineEdit>(p, "endDateEdit")->displayText(), QStringLiteral("31/03/24"));
        QVERIFY(b.sink.messages.isEmpty());
    }

    // The dates typed reach PERIODO before the run starts, once.
    void calcularStoresTheTypedDatesAndRunsOnce() {
        Balance b;
        named<QAction>(b.window, "calculateAction")->trigger();
        ui::PeriodPanel& p = b.panel();
        b.typeDate(named<QLineEdit>(p, "startDateEdit"), QStringLiteral("011024"));
        QTest::keyClick(named<QLineEdit>(p, "startDateEdit"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), named<QLineEdit>(p, "endDateEdit"));
        QCOMPARE(named<QLineEdit>(p, "startDateEdit")->displayText(), QStringLiteral("01/10/24"));  // Enter typed nothing
        b.typeDate(named<QLineEdit>(p, "endDateEdit"), QStringLiteral("311224"));
        QTest::keyClick(named<QLineEdit>(p, "endDateEdit"), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), named<QPushButton>(p, "calculateButton"));
        QVERIFY(b.runs.isEmpty());

        QTest::keyClick(named<QPushButton>(p, "calculateButton"), Qt::Key_Space);
        QCOMPARE(b.runs, QStringList{"2024-10-01|2024-12-31|K"});
        QVERIFY(!b.periodOpenAtRun);
        QVERIFY(!b.panelShownAtRun);
        QVERIFY(!p.isVisible());
        QVERIFY(p.armedForBalance());
        QVERIFY(b.sink.messages.isEmpty());
    }

    void firstPeriodOfAStation() {
        Balance b(Fill{});
        named<QAction>(b.window, "calculateAction")->trigger();
        ui::PeriodPanel& p = b.panel();
        QCOMPARE(b.workArea.period.state(), data::ResultSet::State::Insert);
        QCOMPARE(named<QLineEdit>(p, "startDateEdit")->displayText(), QStringLiteral("__/__/__"));
        b.typeDate(named<QLineEdit>(p, "startDateEdit"), QStringLiteral("010124"));
        b.typeDate(named<QLineEdit>(p, "endDateEdit"), QStringLiteral("311224"));
        QTest::mouseClick(named<QPushButton>(p, "calculateButton"), Qt::LeftButton);
        QCOMPARE(b.runs, QStringList{"2024-01-01|2024-12-31|<null>"});
    }

    void cancelLeavesThePeriodAsItWas_data() {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("with a row") << true << QStringList{"2024-01-01|2024-03-31|K"};
        QTest::newRow("without a row") << false << QStringList{};
    }
    void cancelLeavesThePeriodAsItWas() {
        QFETCH(bool, withRow);
        Balance b(withRow ? kFirstQuarter : Fill{});
        named<QAction>(b.window, "calculateAction")->trigger();
        ui::PeriodPanel& p = b.panel();
        b.typeDate(named<QLineEdit>(p, "startDateEdit"), QStringLiteral("011024"));
        b.typeDate(named<QLineEdit>(p, "endDateEdit"), QStringLiteral("311224"));
        QTest::mouseClick(named<QPushButton>(p, "cancelButton"), Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QVERIFY(!b.workArea.period.isOpen());
        QTEST(Window::rows(b.work, kPeriodSql), "stored");
        QVERIFY(b.runs.isEmpty());
        // Closed, the fields show nothing and take nothing.
        QCOMPARE(named<QLineEdit>(p, "startDateEdit")->displayText(), QStringLiteral("__/__/__"));
        QVERIFY(named<QLineEdit>(p, "startDateEdit")->isReadOnly());
    }

    // A period the run could not use keeps the panel open, says why and
    // points at the field; nothing is stored and nothing runs.
    void unusableDatesKeepThePanelOpen_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("onEnd");
        QTest::newRow("start left empty") << "" << "311224" << "Informe uma Data Inicial válida (dd/mm/aa)." << false;
        QTest::newRow("start unfinished") << "0110" << "311224" << "Informe uma Data Inicial válida (dd/mm/aa)." << false;
        QTest::newRow("end impossible") << "010224" << "310224" << "Informe uma Data Final válida (dd/mm/aa)." << true;
        QTest::newRow("end before start")
            << "011024" << "300924"
            << "O período do balanço termina (30/09/2024) antes de começar (01/10/2024): corrija a Data Inicial e a Data Final." << true;
    }
    void unusableDatesKeepThePanelOpen() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        Balance b;
        named<QAction>(b.window, "calculateAction")->trigger();
        ui::PeriodPanel& p = b.panel();
        named<QLineEdit>(p, "startDateEdit")->setFocus();
        named<QLineEdit>(p, "startDateEdit")->selectAll();
        QTest::keyClick(named<QLineEdit>(p, "startDateEdit"), Qt::Key_Backspace);
        b.typeDate(named<QLineEdit>(p, "startDateEdit"), start);
        b.typeDate(named<QLineEdit>(p, "endDateEdit"), end);
        QTest::mouseClick(named<QPushButton>(p, "calculateButton"), Qt::LeftButton);
        QTEST(b.sink.texts().join(u'|'), "message");
        QCOMPARE(b.sink.messages[0].caption, QStringLiteral("Atenção"));
        QVERIFY(p.isVisible());
        QFETCH(bool, onEnd);
        QCOMPARE(QApplication::focusWidget(), onEnd ? named<QLineEdit>(p, "endDateEdit") : named<QLineEdit>(p, "startDateEdit"));
        QVERIFY(b.runs.isEmpty());
        QCOMPARE(b.workArea.period.state(), data::ResultSet::State::Edit);
        QCOMPARE(Window::rows(b.work, kPeriodSql), QStringList{"2024-01-01|2024-03-31|K"});

        // Put right, the same panel goes on.
        b.typeDate(named<QLineEdit>(p, "startDateEdit"), QStringLiteral("011024"));
        b.typeDate(named<QLineEdit>(p, "endDateEdit"), QStringLiteral("311224"));
        QTest::mouseClick(named<QPushButton>(p, "calculateButton"), Qt::LeftButton);
        QCOMPARE(b.runs, QStringList{"2024-10-01|2024-12-31|K"});
    }
};

QTEST_MAIN(TstPeriodPanel)
#include "tst_periodpanel.moc"
