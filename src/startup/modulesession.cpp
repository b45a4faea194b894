#include "startup/modulesession.h"

#include "platform/error.h"
#include "startup/datamodulecreation.h"
#include "startup/login.h"

namespace quenzo::startup {

SettingsOutcome ModuleSession::readSettings() { return startup::readSettings(run); }

void ModuleSession::createDataModules(StartupWindow& window) { startup::createDataModules(suite, workArea, run, window); }

bool ModuleSession::activate() {
    // Nothing more is done after a failed cut-over: asking the
    // synchronisation program to close would leave nobody to start it again.
    if (!applyCutOver(run)) return false;
    setNumberFormats();
    handOverSynchronizer(run);
    synchronizerHandedOver_ = run.synchronizerWasRunning;
    return true;
}

bool ModuleSession::logIn(LoginView& view) { return validateUser(suite, run, view); }

void ModuleSession::useReportOutput(reports::ReportOutput& output) {
    engine_ = std::make_unique<reports::ReportEngine>(output);
    reports_ = engine_.get();
}

RoutineContext ModuleSession::routineContext(platform::RoutineView& view) {
    if (!reports_) throw Error(QStringLiteral("As rotinas do QUENZO não podem ser executadas: o módulo não foi iniciado por completo."));
    return {run, suite, workArea, view, *reports_};
}

void ModuleSession::close() {
    if (synchronizerHandedOver_.exchange(false)) restartSynchronizer(true);
}

}  // namespace quenzo::startup
