#pragma once

#include "data/connection.h"
#include "reports/reportengine.h"
#include "routines/deadline.h"
#include "routines/routinecontext.h"
#include "routines/suitedata.h"
#include "settings/runvalues.h"
#include "startup/lifecycle.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quenzo::startup {

class LoginView;
class StartupWindow;

using Routine = std::function<void(RoutineContext&)>;

// What a session tells whoever shows it (the window), as its steps go.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // The settings were read whole: the background colour, say, is known.
    virtual void settingsRead(const RunValues& values) { (void)values; }
    virtual void loggedIn() {}
    // A routine started, or ended however it ended.
    virtual void routineStarted() {}
    virtual void routineEnded() {}
    // The store's filing deadline, after the login and after each routine;
    // none when the store has no establishment record or the server is away.
    virtual void deadlineKnown(const std::optional<routines::FilingDeadline>& deadline) { (void)deadline; }
};

// How a session's start went.
enum class StartOutcome {
    Started,
    SettingsMissing,  // its message has been shown; the module ends
    NoStation,        // the account has no station; the window has been closed
};

// The databases a session works on when they are not found from the
// settings and the account's station: a tool's, a test's.
struct GivenDatabases {
    data::ConnectionParams suite, workArea;
    QString station, loja;
};

// How a routine ended, when it ran to its end or stopped asking for
// something only the user can give.
struct RoutineOutcome {
    bool ended = false;
    // The DADOSGER column of the establishment record the user must
    // complete, the record left open for editing.
    std::optional<QString> recordToComplete;
};

// Thrown by a step taken out of order: a fault of the program, not of the data.
class StepOutOfOrder : public Error {
public:
    using Error::Error;
};

// One run of the module, in the window or on the command line: the run
// values, the suite's data and the station's work area, and the report
// engine, through start, activation, login, routines and close, in that
// order. Both programs go through it, so a rule of starting or closing the
// module lives here once.
class ModuleSession {
public:
    explicit ModuleSession(SessionObserver* observer = nullptr) : observer_(observer) {}
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;
    ~ModuleSession() { close(); }

    void setObserver(SessionObserver* observer) { observer_ = observer; }

    // Creation: the suite settings beside the program, then the connections
    // pointed at the databases and the account's station selected, or those
    // given. `loja`, when given, is the store the session works for instead
    // of the station's; its period is then never stored in the station's
    // work area.
    StartOutcome start(StartupWindow& window, const std::optional<QString>& loja = {});
    StartOutcome start(StartupWindow& window, const GivenDatabases& databases);
    // The first activation: the version cut-over, the number formats and
    // the hand-over of the synchronisation program. False when the
    // cut-over's messages were shown instead: the module ends, and the
    // synchronisation program was not asked to close.
    bool activate();
    // The user and password of `view` against the suite's users.
    bool logIn(LoginView& view);

    // Reports are paged by the engine into `output`, or go to another
    // runner (a test's recorder).
    void useReportOutput(reports::ReportOutput& output);
    void useReportRunner(reports::ReportRunner& runner) { reports_ = &runner; }

    // Runs a routine, its panels shown on `view`: only once logged in, and
    // one at a time (a routine lets the window handle its events, and a
    // second one would work on the same data). An error the routine raises
    // goes on up, the routine counted as ended.
    RoutineOutcome run(const Routine& routine, platform::RoutineView& view);
    bool routineRunning() const { return routineRunning_; }

    // Shut-down, once, from any thread: the synchronisation program is
    // started again when it was handed over at activation.
    void close();

    const RunValues& values() const { return run_; }
    routines::SuiteData& suite() { return suite_; }
    routines::WorkAreaData& workArea() { return workArea_; }

private:
    enum class Step { New, Started, Activated, LoggedIn };
    void expect(Step step, const char* what) const;
    bool readSettings();
    void tellDeadline();

    SessionObserver* observer_;
    Step step_ = Step::New;
    RunValues run_;
    routines::SuiteData suite_{run_.loja};
    routines::WorkAreaData workArea_;
    std::unique_ptr<reports::ReportEngine> engine_;
    reports::ReportRunner* reports_ = nullptr;
    bool routineRunning_ = false;
    std::atomic<bool> synchronizerHandedOver_{false};
};

}  // namespace quenzo::startup
