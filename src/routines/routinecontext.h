#pragma once

#include "platform/error.h"
#include "platform/routineview.h"
#include "reports/reportrunner.h"
#include "routines/suitedata.h"
#include "settings/runvalues.h"

namespace quenzo {

// Everything a routine of the module works with, handed in by whoever runs
// it (the window, the command line, a test): the run-wide values, the suite
// database and the station's work area, where it shows progress and panels,
// and where its reports go.
struct RoutineContext {
    RunValues& run;
    routines::SuiteData& suite;
    routines::WorkAreaData& workArea;
    platform::RoutineView& view;
    reports::ReportRunner& reports;
};

// Thrown by a routine that cannot go on until the user completes the
// store's establishment record, which it has left open for editing: the
// window opens its editor with the focus on `column` (a DADOSGER column);
// the command line names the field and ends with an error status.
class EstablishmentIncomplete : public Error {
public:
    explicit EstablishmentIncomplete(const QString& column)
        : Error(QStringLiteral("O cadastro do estabelecimento precisa ser completado (campo %1).").arg(column)), column_(column) {}
    const QString& column() const { return column_; }

private:
    QString column_;
};

}  // namespace quenzo
