#pragma once

#include "platform/routineview.h"
#include "reports/reportrunner.h"
#include "settings/runvalues.h"

namespace quenzo::data {
class TDM;
class TDM2;
}  // namespace quenzo::data

namespace quenzo {

// Everything a routine of the module works with, handed in by whoever runs
// it (the window, the command line, a test): the run-wide values, the data
// modules, where it shows progress and panels, and where its reports go.
struct RoutineContext {
    RunValues& run;
    data::TDM& dm;
    data::TDM2& dm2;
    platform::RoutineView& view;
    reports::ReportRunner& reports;
};

}  // namespace quenzo
