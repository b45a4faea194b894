// The window whose database server dies while a routine runs: the error is
// shown, the routine's gauge goes away, and once the server is back the
// window runs its routines again. The server is a private one of this test.

#include "demowindow.h"
#include "support/spareserver.h"
#include "support/named.h"

#include <QLabel>
#include <QTimer>

#include <csignal>

using namespace quenzo;
using namespace quenzo::test;

class TstWindowServerKilled : public QObject {
    Q_OBJECT

    SpareServer server;

private slots:
    void routineLosesItsServer() {
        Window w(kCutOver, Fill{});
        fillWithDemo(w);
        const TestDatabase db = server.copyOf(w.db), work = server.copyOf(w.work);
        w.suite.connection.setParams(db.params());
        w.workArea.connection.setParams(work.params());
        w.ready();
        QVERIFY(w.window->loggedIn());
        ui::MainWindow& f = *w.window;
        f.setGatesLifted(true);
        w.sink.messages.clear();

        // The server crashes once the daily balances have begun, between two rows.
        bool killed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!killed && named<QLabel>(f, "progressText")->text() == u"Calculando Saldos Diários") killed = server.kill(SIGKILL);
        });
        watch.start(0);
        named<QAction>(f, "calculateAction")->trigger();
        QVERIFY(named<ui::PeriodPanel>(f, "periodPanel")->isVisible());
        QTest::mouseClick(named<QPushButton>(f, "calculateButton"), Qt::LeftButton);
        watch.stop();
        const auto errorShown = [&] {
            return std::any_of(w.sink.messages.begin(), w.sink.messages.end(),
                               [](const platform::Message& m) { return m.icon == platform::Icon::Error; });
        };
        QVERIFY2(errorShown(), qPrintable(w.sink.texts().join(u'\n')));
        QVERIFY(killed);
        const QString error = w.sink.texts().last();
        QVERIFY2(error.contains(QStringLiteral("Unable to complete network request")) || error.contains(QStringLiteral("connection")),
                 qPrintable(error));
        QVERIFY(w.reports.runs.isEmpty());
        QVERIFY(!named<ui::TitledPanel>(f, "progressPanel")->isVisible());
        QVERIFY(!named<QFrame>(f, "waitingPanel")->isVisible());
        QVERIFY(named<QWidget>(f, "homePanel")->isVisible());

        // Back, the server takes the next routines, the interrupted one too.
        QVERIFY(server.start());
        w.sink.messages.clear();
        named<QAction>(f, "acquisitionsAction")->trigger();
        named<QAction>(f, "calculateAction")->trigger();
        QTest::mouseClick(named<QPushButton>(f, "calculateButton"), Qt::LeftButton);
        QVERIFY2(!errorShown(), qPrintable(w.sink.texts().join(u'\n')));
        QCOMPARE(w.reports.runs.size(), 2);
        QCOMPARE(w.reports.runs[0].object, QStringLiteral("rvprjctBSPOAquiT"));
        QCOMPARE(w.reports.runs[1].object, QStringLiteral("rvprjctBSPOESt"));
        QVERIFY(!named<ui::TitledPanel>(f, "progressPanel")->isVisible());
    }
};

QTEST_MAIN(TstWindowServerKilled)
#include "tst_windowserverkilled.moc"
