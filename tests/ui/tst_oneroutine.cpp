// A running routine is the only thing the window does: the menu, the
// panels' buttons and closing the window wait until it ends, while its
// gauge goes on moving.

#include "demowindow.h"
#include "support/named.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

using namespace quenzo;
using namespace quenzo::test;

namespace {

// The store's rows a balance run leaves, in the order they were written.
QStringList storeRows(const Window& w) {
    QStringList rows;
    for (const char* table : {"ESTDET", "SALDODET", "BSPOES"})
        rows += Window::rows(w.db, QStringLiteral("select * from %1 order by RDB$DB_KEY").arg(QLatin1String(table)));
    return rows;
}

// Logged in, the gates lifted, the balance started from its menu entry and
// the period panel: returns when the run has ended.
void runBalance(Window& w) {
    w.ready();
    QVERIFY(w.window->loggedIn());
    w.window->setGatesLifted(true);
    named<QAction>(w.window, "calculateAction")->trigger();
    QVERIFY(named<ui::PeriodPanel>(w.window, "periodPanel")->isVisible());
    QTest::mouseClick(named<QPushButton>(w.window, "calculateButton"), Qt::LeftButton);
}

// Clicks every entry of every menu of the bar, as a user would.
void clickEveryMenuEntry(QMenuBar* bar) {
    for (QAction* menuAction : bar->actions()) {
        QMenu* menu = menuAction->menu();
        if (!menu) continue;
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator()) continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
            if (!menu->isVisible()) continue;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
        }
    }
}

}  // namespace

class TstOneRoutine : public QObject {
    Q_OBJECT

private slots:
    void clicksDuringARunWaitForItsEnd() {
        Window alone(kCutOver, Fill{});
        fillWithDemo(alone);
        runBalance(alone);
        const QStringList expected = storeRows(alone);
        QVERIFY(expected.size() > 100);

        Window w(kCutOver, Fill{});
        fillWithDemo(w);
        ui::MainWindow& f = *w.window;
        int others = 0;
        const auto other = [&others](RoutineContext&) { ++others; };
        f.setRoutines({other, other, other, other, balance::runBalance});

        // At each new phase of the run: every menu entry clicked, an entry's
        // shortcut, the period panel's button, the cover button, and the
        // window's close box.
        QStringList phases;
        bool closeWaited = true;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!f.routineRunning() || (!phases.isEmpty() && phases.last() == named<QLabel>(f, "progressText")->text())) return;
            phases << named<QLabel>(f, "progressText")->text();
            clickEveryMenuEntry(named<QMenuBar>(f, "menuBar"));
            named<QAction>(f, "viewBalanceAction")->trigger();
            QTest::mouseClick(named<QPushButton>(f, "calculateButton"), Qt::LeftButton);
            f.configure();
            f.close();
            closeWaited = closeWaited && f.isVisible() && f.routineRunning();
        });
        watch.start(0);
        runBalance(w);
        watch.stop();

        QVERIFY2(phases.size() >= 4, qPrintable(phases.join(u'\n')));
        QVERIFY(closeWaited);
        QCOMPARE(others, 0);
        QCOMPARE(w.reports.runs.size(), 1);
        QCOMPARE(w.reports.runs[0].object, QStringLiteral("rvprjctBSPOESt"));
        QCOMPARE(storeRows(w), expected);
        // The close asked during the run comes once it has ended.
        QTRY_VERIFY(!f.isVisible());
    }

    // Once the run has ended the menu works again.
    void menuWorksAfterARun() {
        Window w(kCutOver, Fill{});
        fillWithDemo(w, QStringLiteral("5"));
        int others = 0;
        const auto other = [&others](RoutineContext&) { ++others; };
        w.window->setRoutines({other, other, other, other, balance::runBalance});
        runBalance(w);
        QVERIFY(!w.window->routineRunning());
        named<QAction>(w.window, "viewBalanceAction")->trigger();
        named<QAction>(w.window, "acquisitionsAction")->trigger();
        QCOMPARE(others, 2);
        QVERIFY(w.window->isVisible());
    }
};

QTEST_MAIN(TstOneRoutine)
#include "tst_oneroutine.moc"
