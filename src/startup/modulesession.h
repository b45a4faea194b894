#pragma once

#include "reports/reportengine.h"
#include "routines/routinecontext.h"
#include "routines/suitedata.h"
#include "settings/runvalues.h"
#include "startup/lifecycle.h"

#include <atomic>
#include <memory>

namespace quenzo::startup {

class LoginView;
class StartupWindow;

// One run of the module, in the window or on the command line: the run
// values, the two data modules and the report engine, with the steps of
// start-up and shut-down in their order. Both programs go through it, so a
// rule of starting or closing the module lives here once.
class ModuleSession {
public:
    ModuleSession() = default;
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;
    ~ModuleSession() { close(); }

    // Creation: the suite settings beside the program. Missing: its message
    // has been shown, and the module ends.
    SettingsOutcome readSettings();
    // The data modules pointed at their databases and the station
    // selected; without a station the window has been closed.
    void createDataModules(StartupWindow& window);
    // The first activation: the version cut-over, the number formats and
    // the hand-over of the synchronisation program. False when the
    // cut-over's messages were shown instead: the module ends, and the
    // synchronisation program was not asked to close.
    bool activate();
    // The user and password of `view` against the suite's users.
    bool logIn(LoginView& view);

    // Reports are paged by the engine into `output`.
    void useReportOutput(reports::ReportOutput& output);
    // Or they go to another runner (a test's recorder).
    void useReportRunner(reports::ReportRunner& runner) { reports_ = &runner; }
    // What a routine works with, its panels shown on `view`. Throws when no
    // report output was given: the module was not started in full.
    RoutineContext routineContext(platform::RoutineView& view);

    // Shut-down, once, from any thread: the synchronisation program is
    // started again when it was handed over at activation.
    void close();

    RunValues run;
    routines::SuiteData suite{run.loja};
    routines::WorkAreaData workArea;

private:
    std::unique_ptr<reports::ReportEngine> engine_;
    reports::ReportRunner* reports_ = nullptr;
    std::atomic<bool> synchronizerHandedOver_{false};
};

}  // namespace quenzo::startup
