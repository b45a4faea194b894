#pragma once

// The main window on fresh databases, for the widget tests of the window and
// its panels.

#include "routines/suitedata.h"
#include "platform/messages.h"
#include "startup/credential.h"
#include "startup/modulesession.h"
#include "support/named.h"
#include "support/recordingview.h"
#include "support/testdb.h"
#include "support/testplatform.h"
#include "ui/establishmenteditor.h"
#include "ui/mainwindow.h"
#include "ui/periodpanel.h"
#include "ui/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace quenzo::test {

inline const QString kLoja = QStringLiteral("12345678000199");

inline const QByteArray kCutOver = settingsLine("FOI USADA UMA VERSAO ANTERIOR A 12.10 (fc) ATE.", "15/03/09  14:30:00");

inline QList<data::Value> user(const QString& name, const QString& password, const QString& acesso) {
    return {startup::encodeCredential(name), startup::encodeCredential(password), acesso};
}

inline const TableRows kUsers = {
    "USUARIOS",
    {"USUARIO", "SENHA", "ACESSO"},
    {user("DEMO", "DEMO", "SSSSSSSM"), user("ANA", "ANA", "SSSSSSS"), user("VAZIO", "", "SSSSSSS_"), user("BETO", "B", "SSSSSSSM"),
     // A password of 7 characters scrambles to 14 letters; SENHA keeps 12.
     {startup::encodeCredential("LONGO"), startup::encodeCredential("SEGREDO").left(12), "SSSSSSSU"}}};

inline const Fill kUsersAndStore = {
    kUsers,
    {"DADOSGER", {"CGC", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{kLoja, "2024", "Trimestral", "Quarto"}}},
};

inline QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(sem arquivo)")};
    QString text = QString::fromLatin1(f.readAll());
    if (!text.endsWith(QStringLiteral("\r\n"))) return {QStringLiteral("(sem CR LF final)")};
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// A window over a session started on a fresh suite database and work area,
// its messages and reports recorded, and the settings file beside the program.
struct Window {
    explicit Window(const QByteArray& settings = kCutOver, const Fill& fill = kUsersAndStore, const Fill& workFill = {})
        : db(TestDatabase::suite(fill)), work(TestDatabase::workArea(workFill)), scope(sink) {
        platform.writeProgramFile(QStringLiteral("VELMORA.INI"), settings);
        window = std::make_unique<ui::MainWindow>(session);
        session.useReportRunner(reports);
        started = session.start(*window, startup::GivenDatabases{db.params(), work.params(), QStringLiteral("01"), kLoja});
    }
    ~Window() { window.reset(); }

    void activate() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(run.firstActivationDone);
    }
    void login(const QString& name, const QString& password) {
        named<QLineEdit>(window, "nameEdit")->setText(name);
        named<QLineEdit>(window, "passwordEdit")->setText(password);
        QTest::mouseClick(named<QPushButton>(window, "loginButton"), Qt::LeftButton);
    }
    // Shown, activated and logged in as DEMO: the home panel up.
    void ready() {
        activate();
        login(QStringLiteral("DEMO"), QStringLiteral("DEMO"));
    }
    QList<bool> panelsShown() const {
        QList<bool> shown;
        for (QWidget* p : {named<QWidget>(window, "homePanel"), static_cast<QWidget*>(named<ui::TitledPanel>(window, "loginPanel")),
                           static_cast<QWidget*>(named<ui::EstablishmentEditor>(window, "establishmentEditor")), static_cast<QWidget*>(named<ui::PeriodPanel>(window, "periodPanel")),
                           static_cast<QWidget*>(named<ui::TitledPanel>(window, "progressPanel")), static_cast<QWidget*>(named<ui::TitledPanel>(window, "consistencyPanel")),
                           static_cast<QWidget*>(named<QFrame>(window, "waitingPanel"))})
            shown << p->isVisible();
        return shown;
    }
    // The rows of a query on the suite database or the work area, each as its
    // values' texts joined by '|'.
    static QStringList rows(const TestDatabase& on, const QString& sql) {
        data::Connection c(on.params());
        QStringList out;
        for (const data::Row& r : c.query(sql).rows) {
            QStringList values;
            for (const data::Value& v : r) values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << values.join(u'|');
        }
        return out;
    }

    TestPlatform platform;
    TestDatabase db, work;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope;
    RecordingReports reports;
    startup::ModuleSession session;
    const RunValues& run = session.values();
    routines::SuiteData& suite = session.suite();
    routines::WorkAreaData& workArea = session.workArea();
    std::unique_ptr<ui::MainWindow> window;
    startup::StartOutcome started = startup::StartOutcome::Started;
};

}  // namespace quenzo::test
