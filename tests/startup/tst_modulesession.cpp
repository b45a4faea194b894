// The session's steps in their order, and what it tells its window as
// they go.

#include "startup/login.h"
#include "startup/modulesession.h"
#include "startup/startupwindow.h"
#include "ui/windowfixture.h"

#include <QTest>

using namespace quenzo;
using namespace quenzo::test;

namespace {

// A window of no widgets: what the session told it, in order.
struct Recorder : startup::StartupWindow, startup::LoginView, startup::SessionObserver {
    void setCaption(const QString&) override {}
    void setLoginName(const QString&) override {}
    void closeWindow() override {}
    QString name() const override { return QStringLiteral("DEMO"); }
    QString password() const override { return QStringLiteral("DEMO"); }
    void focusName() override {}
    void focusPassword() override {}
    void closeLogin() override {}
    void showReports() override {}
    void settingsRead(const RunValues&) override { told << QStringLiteral("settings"); }
    void loggedIn() override { told << QStringLiteral("logged in"); }
    void routineStarted() override { told << QStringLiteral("started"); }
    void routineEnded() override { told << QStringLiteral("ended"); }
    void deadlineKnown(const std::optional<routines::FilingDeadline>& d) override {
        told << (d ? QStringLiteral("deadline %1").arg(d->due.toString(Qt::ISODate)) : QStringLiteral("no deadline"));
    }
    QStringList told;
};

struct Session {
    Session() : db(TestDatabase::suite(kUsersAndStore)), work(TestDatabase::workArea()), scope(sink), session(&recorder) {
        platform.writeProgramFile(QStringLiteral("VELMORA.INI"), kCutOver);
        session.useReportRunner(reports);
    }
    startup::StartOutcome start() { return session.start(recorder, startup::GivenDatabases{db.params(), work.params(), "01", kLoja}); }

    TestPlatform platform;
    TestDatabase db, work;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope;
    Recorder recorder;
    RecordingReports reports;
    RecordingView view;
    startup::ModuleSession session;
};

}  // namespace

class TstModuleSession : public QObject {
    Q_OBJECT

private slots:
    // Each step needs the one before it: a step out of order is a fault of
    // the program, refused before it does anything.
    void stepsOutOfOrderAreRefused() {
        Session s;
        const startup::Routine nothing = [](RoutineContext&) {};
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.session.activate());
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.session.logIn(s.recorder));
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.session.run(nothing, s.view));
        QCOMPARE(s.start(), startup::StartOutcome::Started);
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.start());
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.session.run(nothing, s.view));
        QVERIFY(s.session.activate());
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.session.activate());
        QVERIFY(s.session.logIn(s.recorder));
        QVERIFY_THROWS_EXCEPTION(startup::StepOutOfOrder, s.session.logIn(s.recorder));
        QVERIFY(s.session.run(nothing, s.view).ended);
        QVERIFY(s.sink.messages.isEmpty());
    }

    // One routine at a time: one started from inside another (through the
    // window's events) is refused, and the first goes on to its end. However
    // a routine ends, the window is told, and the deadline again.
    void routinesOneAtATime() {
        Session s;
        QCOMPARE(s.start(), startup::StartOutcome::Started);
        QVERIFY(s.session.activate());
        QVERIFY(s.session.logIn(s.recorder));
        QCOMPARE(s.recorder.told, (QStringList{"settings", "logged in", "deadline 2025-01-15"}));
        s.recorder.told.clear();

        bool refused = false;
        const startup::RoutineOutcome done = s.session.run(
            [&](RoutineContext& ctx) {
                QCOMPARE(ctx.run.loja, kLoja);
                QVERIFY(s.session.routineRunning());
                try {
                    s.session.run([](RoutineContext&) { QFAIL("a second routine ran"); }, s.view);
                } catch (const startup::StepOutOfOrder&) {
                    refused = true;
                }
            },
            s.view);
        QVERIFY(refused);
        QVERIFY(done.ended);
        QVERIFY(!s.session.routineRunning());

        QVERIFY_THROWS_EXCEPTION(Error, s.session.run([](RoutineContext&) { throw Error(QStringLiteral("falhou")); }, s.view));
        QVERIFY(!s.session.routineRunning());
        const startup::RoutineOutcome incomplete =
            s.session.run([](RoutineContext&) { throw EstablishmentIncomplete(QStringLiteral("TRIMESTRE")); }, s.view);
        QVERIFY(!incomplete.ended);
        QCOMPARE(incomplete.recordToComplete, std::optional<QString>(QStringLiteral("TRIMESTRE")));
        QCOMPARE(s.recorder.told, (QStringList{"started", "ended", "deadline 2025-01-15", "started", "ended", "deadline 2025-01-15",
                                               "started", "ended", "deadline 2025-01-15"}));
    }
};

QTEST_MAIN(TstModuleSession)
#include "tst_modulesession.moc"
