#pragma once

#include "acquisitions/acquisitionsbalance.h"
#include "balance/balancerun.h"
#include "balance/views.h"
#include "conference/conference.h"
#include "platform/routineview.h"
#include "reports/reportengine.h"
#include "reports/reportpreview.h"
#include "routines/cover.h"
#include "routines/routinecontext.h"
#include "settings/runvalues.h"
#include "startup/login.h"
#include "startup/modulesession.h"
#include "startup/startupwindow.h"
#include "ui/sngpcdialog.h"

#include <QDir>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QStatusBar;
class QTableView;
class QTimer;

namespace quenzo::ui {

class EstablishmentEditor;
class LoginPanel;
class ManualViewer;
class PeriodPanel;
class PieGauge;
class TitledPanel;

using startup::Routine;

// The routines of other subsystems that stand behind the menu entries, the
// editor's cover button and the period panel, run with the context the
// window builds. The gated ones run only when the gates are lifted.
struct Routines {
    Routine runAcquisitionsBalance = acquisitions::runAcquisitionsBalance;
    Routine viewBalance = balance::viewBalance;
    Routine viewLedger = balance::viewLedger;
    Routine printCover = routines::printCover;
    // The balance run "Calcular Balanço" starts once the period is stored.
    Routine runBalance = balance::runBalance;
    Routine runConference = conference::runConference;
};

inline const QString kGateMessage = QStringLiteral("ROTINA EM DESENVOLVIMENTO PARA ESTA VERSÃO DO SISTEMA");

// The module's only window: a view of the session that places its panels
// and wires them to the session's steps and routines; the routines
// themselves live in their subsystems.
class MainWindow : public QMainWindow,
                   public startup::StartupWindow,
                   public startup::LoginView,
                   public startup::SessionObserver,
                   public platform::RoutineView {
    Q_OBJECT

public:
    // Creation: size and place, the activity timer, the panels over the
    // session's records, reports into the preview; it observes the session.
    explicit MainWindow(startup::ModuleSession& session, QWidget* parent = nullptr);
    ~MainWindow() override;
    // Routines left empty answer that they are not available, but for the
    // balance run, which is then balance::runBalance.
    void setRoutines(Routines routines) { routines_ = std::move(routines); }
    // Lifted gates let the gated entries run their routines (command-line switch).
    void setGatesLifted(bool lifted) { gatesLifted_ = lifted; }

    bool loggedIn() const { return loggedIn_; }
    bool routineRunning() const { return session_.routineRunning(); }
    // The activity file rewritten, as the activity timer does every minute;
    // an error leaves the timer stopped and is thrown.
    void writeActivity();

    // Shows the gate message, or runs the routine when the gates are lifted.
    void gate(const std::function<void()>& routine);

    // "Ajuda": the manual at the chapter of the panel in use (F1), and
    // "Sobre o QUENZO": the version, the database and the settings file.
    void openManual();
    void about();
    // The manual's page ("file.md#section") for the panel in use.
    QString manualPage() const;

    // "Configurar": the establishment editor filling the client area on the store's row.
    void configure();
    // The routine behind the balance entry: arms the period panel.
    void armPeriod();
    // The balance run, once the period panel has stored the period.
    void runBalance();

    // StartupWindow
    void setCaption(const QString& caption) override;
    void setLoginName(const QString& name) override;
    void closeWindow() override;

    // SessionObserver
    void settingsRead(const RunValues& values) override;
    void routineStarted() override;
    void routineEnded() override;
    void deadlineKnown(const std::optional<routines::FilingDeadline>& deadline) override;

    // LoginView
    QString name() const override;
    QString password() const override;
    void focusName() override;
    void focusPassword() override;
    void closeLogin() override;
    void showReports() override;

    // RoutineView: the panels a routine shows, and its message boxes.
    void showMessage(const QString& text, const QString& caption = {}, platform::Icon icon = platform::Icon::None) override;
    void showProgress() override;
    void hideProgress() override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setProgressText(const QString& text) override;
    void clearConsistency() override;
    void addConsistencyLine(const QString& line) override;
    void showConsistency() override;
    void showWaiting() override;
    void hideWaiting() override;
    void processPendingEvents() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildReportsPanel(QWidget* client);
    void buildLoginPanel(QWidget* client);
    void buildInnerPanels();
    void buildMenu();
    void connectSession();
    void firstActivation();
    void logIn();
    // Runs a routine as the only thing the window does; whether it ran to its end.
    bool runRoutine(const Routine& routine);
    // The editor placed for the user to complete the record, the focus on
    // the control of `column` (a DADOSGER column).
    void showEstablishmentEditor(const QString& column);
    void setRoutineControlsEnabled(bool enabled);
    // The SNGPC entries: the dialog of what the routine needs, then the routine.
    void runSngpc(SngpcDialog::Kind kind);
    void placeDeadline();
    // Object names for the panels and controls.
    void nameControls();

    // Panels and controls, each with its object name (the member's name
    // without the underscore), by which tests find them.
    QMenuBar* menuBar_;
    QAction *configureAction_, *acquisitionsAction_, *calculateAction_, *viewBalanceAction_, *viewLedgerAction_, *conferenceAction_, *exitAction_;
    QAction *sngpcMovementsAction_, *sngpcInventoryAction_, *sngpcReconciliationAction_;
    QAction *manualAction_, *aboutAction_;
    QWidget* homePanel_;
    QLabel* homePicture_;
    QTableView* establishmentGrid_;
    QStatusBar* statusBar_;
    LoginPanel* loginPanel_;
    EstablishmentEditor* establishmentEditor_;
    PeriodPanel* periodPanel_;
    TitledPanel* progressPanel_;
    PieGauge* progressGauge_;
    QLabel* progressText_;
    TitledPanel* consistencyPanel_;
    QPlainTextEdit* consistencyText_;
    QPushButton* closeConsistencyButton_;
    QFrame* waitingPanel_;
    QLabel* waitingText_;
    QTimer* activityTimer_;
    QLabel* deadlineLabel_;
    ManualViewer* manualViewer_ = nullptr;  // made on the first F1

    startup::ModuleSession& session_;
    Routines routines_;
    std::unique_ptr<reports::PreviewOutput> preview_;
    QWidget* client_;
    QShortcut* escapeCancels_;
    QString sngpcFolder_ = QDir::homePath();  // where the last SNGPC files went
    bool gatesLifted_ = false;
    bool editorFillsClient_ = false;  // placed by "Configurar" rather than by a routine
    bool loggedIn_ = false;
    bool closing_ = false;
    bool closeAfterRoutine_ = false;  // asked to close while a routine ran
};

}  // namespace quenzo::ui
