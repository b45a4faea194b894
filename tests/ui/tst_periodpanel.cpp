#include "ui/periodpanel.h"
#include "ui/windowfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quenzo;
using namespace quenzo::test;
using quenzo::data::Value;

namespace {

const QString kPeriodoSql = QStringLiteral("select DATAINICIAL, DATAFINAL, CHAVE from PERIODO");

// PERIODO with the first quarter of 2024 and a column the panel leaves alone.
const Fill kPrimeiroTrimestre = {{"PERIODO", {"DATAINICIAL", "DATAFINAL", "CHAVE"}, {{QDate(2024, 1, 1), QDate(2024, 3, 31), "K"}}}};

// The window logged in with the gates lifted and the balance run replaced by
// one that records what PERIODO held when it started.
struct Balance : Window {
    explicit Balance(const Fill& period = kPrimeiroTrimestre) : Window(kCutOver, kUsersAndStore, period) {
        ready();
        window->setGatesLifted(true);
        ui::Rotinas rotinas;
        rotinas.montarDetalhamento = [this](RoutineContext& ctx) {
            runs << rows(work, kPeriodoSql).join(u';');
            periodoOpenAtRun = ctx.dm2.period.isOpen();
            panelShownAtRun = window->PainelPeriodo2->isVisible();
        };
        window->setRotinas(rotinas);
    }
    ui::PeriodPanel& panel() { return *window->PainelPeriodo2; }
    // Types over a date field from its first position, as the mask lets one.
    void typeDate(QLineEdit* field, const QString& digits) {
        field->setFocus();
        field->home(false);
        QTest::keyClicks(field, digits);
    }

    QStringList runs;
    bool periodoOpenAtRun = true;
    bool panelShownAtRun = true;
};

}  // namespace

class TstPeriodPanel : public QObject {
    Q_OBJECT

private slots:
    void armedByTheBalanceEntry() {
        Balance b;
        b.window->actCalcular->trigger();
        ui::PeriodPanel& p = b.panel();
        QCOMPARE(p.tag(), 1);
        QVERIFY(p.isVisible());
        QCOMPARE(p.geometry(), QRect(225, 134, 330, 157));
        QCOMPARE(b.dm2.period.state(), data::ResultSet::State::Edit);
        QCOMPARE(QApplication::focusWidget(), p.DBEditDI);
        QCOMPARE(p.DBEditDI->displayText(), QStringLiteral("01/01/24"));
        QCOMPARE(p.DBEditDF->displayText(), QStringLiteral("31/03/24"));
        QVERIFY(b.sink.messages.isEmpty());
    }

    // The dates typed reach PERIODO before the run starts, once.
    void calcularStoresTheTypedDatesAndRunsOnce() {
        Balance b;
        b.window->actCalcular->trigger();
        ui::PeriodPanel& p = b.panel();
        b.typeDate(p.DBEditDI, QStringLiteral("011024"));
        QTest::keyClick(p.DBEditDI, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.DBEditDF);
        QCOMPARE(p.DBEditDI->displayText(), QStringLiteral("01/10/24"));  // Enter typed nothing
        b.typeDate(p.DBEditDF, QStringLiteral("311224"));
        QTest::keyClick(p.DBEditDF, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), p.BotMontaRelatorio);
        QVERIFY(b.runs.isEmpty());

        QTest::keyClick(p.BotMontaRelatorio, Qt::Key_Space);
        QCOMPARE(b.runs, QStringList{"2024-10-01|2024-12-31|K"});
        QVERIFY(!b.periodoOpenAtRun);
        QVERIFY(!b.panelShownAtRun);
        QVERIFY(!p.isVisible());
        QCOMPARE(p.tag(), 1);
        QVERIFY(b.sink.messages.isEmpty());
    }

    void firstPeriodOfAStation() {
        Balance b(Fill{});
        b.window->actCalcular->trigger();
        ui::PeriodPanel& p = b.panel();
        QCOMPARE(b.dm2.period.state(), data::ResultSet::State::Insert);
        QCOMPARE(p.DBEditDI->displayText(), QStringLiteral("__/__/__"));
        b.typeDate(p.DBEditDI, QStringLiteral("010124"));
        b.typeDate(p.DBEditDF, QStringLiteral("311224"));
        QTest::mouseClick(p.BotMontaRelatorio, Qt::LeftButton);
        QCOMPARE(b.runs, QStringList{"2024-01-01|2024-12-31|<null>"});
    }

    void cancelarLeavesPeriodoAsItWas_data() {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("with a row") << true << QStringList{"2024-01-01|2024-03-31|K"};
        QTest::newRow("without a row") << false << QStringList{};
    }
    void cancelarLeavesPeriodoAsItWas() {
        QFETCH(bool, withRow);
        Balance b(withRow ? kPrimeiroTrimestre : Fill{});
        b.window->actCalcular->trigger();
        ui::PeriodPanel& p = b.panel();
        b.typeDate(p.DBEditDI, QStringLiteral("011024"));
        b.typeDate(p.DBEditDF, QStringLiteral("311224"));
        QTest::mouseClick(p.BotCancelaRelatorios, Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QVERIFY(!b.dm2.period.isOpen());
        QTEST(Window::rows(b.work, kPeriodoSql), "stored");
        QVERIFY(b.runs.isEmpty());
        // Closed, the fields show nothing and take nothing.
        QCOMPARE(p.DBEditDI->displayText(), QStringLiteral("__/__/__"));
        QVERIFY(p.DBEditDI->isReadOnly());
    }

    // A period the run could not use keeps the panel open, says why and
    // points at the field; nothing is stored and nothing runs.
    void unusableDatesKeepThePanelOpen_data() {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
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
        b.window->actCalcular->trigger();
        ui::PeriodPanel& p = b.panel();
        p.DBEditDI->setFocus();
        p.DBEditDI->selectAll();
        QTest::keyClick(p.DBEditDI, Qt::Key_Backspace);
        b.typeDate(p.DBEditDI, start);
        b.typeDate(p.DBEditDF, end);
        QTest::mouseClick(p.BotMontaRelatorio, Qt::LeftButton);
        QTEST(b.sink.texts().join(u'|'), "message");
        QCOMPARE(b.sink.messages[0].caption, QStringLiteral("Atenção"));
        QVERIFY(p.isVisible());
        QFETCH(bool, onEnd);
        QCOMPARE(QApplication::focusWidget(), onEnd ? p.DBEditDF : p.DBEditDI);
        QVERIFY(b.runs.isEmpty());
        QCOMPARE(b.dm2.period.state(), data::ResultSet::State::Edit);
        QCOMPARE(Window::rows(b.work, kPeriodoSql), QStringList{"2024-01-01|2024-03-31|K"});

        // Put right, the same panel goes on.
        b.typeDate(p.DBEditDI, QStringLiteral("011024"));
        b.typeDate(p.DBEditDF, QStringLiteral("311224"));
        QTest::mouseClick(p.BotMontaRelatorio, Qt::LeftButton);
        QCOMPARE(b.runs, QStringList{"2024-10-01|2024-12-31|K"});
    }
};

QTEST_MAIN(TstPeriodPanel)
#include "tst_periodpanel.moc"
