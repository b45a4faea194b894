#pragma once

#include "settings/runvalues.h"

namespace quenzo::routines {
class SuiteData;
class WorkAreaData;
}

namespace quenzo::startup {

class StartupWindow;

inline const QString kSuiteDatabase = QStringLiteral(":C:\\velmora\\dados\\velmora.bd");

// Creation of the data module DM: the main connection is pointed at the suite
// database on the central server and the station is selected; without a
// station the window is closed and the module ends.
void createSuiteData(routines::SuiteData& suite, RunValues& run, StartupWindow& window);

// Creation of DM2: the work-area connection is pointed at the station's
// work-area database; it stays closed until first used.
void createWorkAreaData(routines::WorkAreaData& workArea, routines::SuiteData& suite, RunValues& run, StartupWindow& window);

// Both, in their order. Whether the module may go on is the window's to
// tell: a failed first selection has closed it.
void createDataModules(routines::SuiteData& suite, routines::WorkAreaData& workArea, RunValues& run, StartupWindow& window);

}  // namespace quenzo::startup
