/*
 * Drives one run of the module through a fixed order of steps kept in step_. start moves New to
 * Started, activate moves Started to Activated, and logIn moves Activated to LoggedIn. Each of
 * them throws StepOutOfOrder when called at any other step. Routines run only at LoggedIn and one
 * at a time, and every routine end resets the running flag and sends the store's deadline again.
 * close restarts the synchronisation program only when activation handed it over, and does so at
 * most once.
 */
#include "startup/modulesession.h"

#include "platform/error.h"
#include "routines/establishmentrecord.h"
#include "startup/datamodulecreation.h"
#include "startup/login.h"
#include "startup/startupwindow.h"

#include <QDate>

namespace quenzo::startup {

void ModuleSession::expect(Step step, const char* what) const {
    if (step_ != step) throw StepOutOfOrder(QStringLiteral("QUENZO: passo fora de ordem (%1).").arg(QLatin1String(what)));
}

bool ModuleSession::readSettings() {
    const SettingsOutcome outcome = startup::readSettings(run_);
    // An unreadable file has been told about; the module goes on with what
    // was read before the fault.
    if (outcome == SettingsOutcome::Read && observer_) observer_->settingsRead(run_);
    // The observer is told only when the file was read whole; only Missing stops the start.
    return outcome != SettingsOutcome::Missing;
}

StartOutcome ModuleSession::start(StartupWindow& window, const std::optional<QString>& loja) {
    expect(Step::New, "início");
    if (!readSettings()) return StartOutcome::SettingsMissing;
    if (!createDataModules(suite_, workArea_, run_, window)) return StartOutcome::NoStation;
    // The given store replaces the one that station selection put in loja.
    if (loja) run_.loja = *loja;
    step_ = Step::Started;
    return StartOutcome::Started;
}

StartOutcome ModuleSession::start(StartupWindow& window, const GivenDatabases& databases) {
    expect(Step::New, "início");
    if (!readSettings()) return StartOutcome::SettingsMissing;
    suite_.connection.setParams(databases.suite);
    workArea_.connection.setParams(databases.workArea);
    run_.station = databases.station;
    run_.loja = databases.loja;
    (void)window;
    step_ = Step::Started;
    return StartOutcome::Started;
}

bool ModuleSession::activate() {
    expect(Step::Started, "ativação");
    run_.firstActivationDone = true;
    // Nothing more is done after a failed cut-over: asking the
    // synchronisation program to close would leave nobody to start it again.
    if (!applyCutOver(run_)) return false;
    setNumberFormats();
    handOverSynchronizer(run_);
    // close reads this copy, so the restart depends only on what activation did.
    synchronizerHandedOver_ = run_.synchronizerWasRunning;
    step_ = Step::Activated;
    return true;
}

bool ModuleSession::logIn(LoginView& view) {
    expect(Step::Activated, "login");
    if (!validateUser(suite_, run_, view)) return false;
    step_ = Step::LoggedIn;
    if (observer_) observer_->loggedIn();
    tellDeadline();
    return true;
}

void ModuleSession::tellDeadline() {
    if (!observer_) return;
    std::optional<routines::FilingDeadline> deadline;
    try {
        // deadline stays empty when the store has no record or the read throws; the observer is
        // told in both cases.
        if (const auto record = routines::EstablishmentRecord::read(suite_.connection, run_.loja))
            deadline = record->deadline(QDate::currentDate());
    } catch (const std::exception&) {
        // A server out of reach is told by whatever needs it next.
    }
    observer_->deadlineKnown(deadline);
}

void ModuleSession::useReportOutput(reports::ReportOutput& output) {
    engine_ = std::make_unique<reports::ReportEngine>(output);
    // The session owns the engine; a later useReportRunner points reports_ elsewhere but keeps the
    // engine alive.
    reports_ = engine_.get();
}

RoutineOutcome ModuleSession::run(const Routine& routine, platform::RoutineView& view) {
    expect(Step::LoggedIn, "rotina antes do login");
    if (routineRunning_) throw StepOutOfOrder(QStringLiteral("QUENZO: outra rotina está em andamento."));
    if (!reports_) throw Error(QStringLiteral("As rotinas do QUENZO não podem ser executadas: o módulo não foi iniciado por completo."));
    RoutineContext ctx{run_, suite_, workArea_, view, *reports_};
    routineRunning_ = true;
    if (observer_) observer_->routineStarted();
    // However the routine ends, it has ended.
    struct Ending {
        ModuleSession& session;
        // Runs on return and on any exception leaving run, so a failing routine never leaves
        // routineRunning_ set.
        ~Ending() {
            session.routineRunning_ = false;
            if (session.observer_) session.observer_->routineEnded();
            session.tellDeadline();
        }
    } ending{*this};
    try {
        routine(ctx);
        return {true, std::nullopt};
    } catch (const EstablishmentIncomplete& e) {
        return {false, e.column()};
    }
}

void ModuleSession::close() {
    // exchange lets only the first caller, on any thread, see true, so the destructor's own close
    // then does nothing.
    if (synchronizerHandedOver_.exchange(false)) restartSynchronizer(true);
}

}  // namespace quenzo::startup
