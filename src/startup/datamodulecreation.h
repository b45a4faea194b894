#pragma once

#include "settings/runvalues.h"

namespace quenzo::routines {
class SuiteData;
class WorkAreaData;
}

namespace quenzo::startup {

class StartupWindow;

inline const QString kSuiteDatabase = QStringLiteral(":C:\\velmora\\dados\\velmora.bd");

// The suite's connection pointed at the suite database on the central
// server, and the station selected; without a station the window is closed
// and the module ends (false).
bool createSuiteData(routines::SuiteData& suite, RunValues& run, StartupWindow& window);

// The work area's connection pointed at the station's work-area database;
// it stays closed until first used. The station is selected again, as the
// suite's other modules do.
void createWorkAreaData(routines::WorkAreaData& workArea, routines::SuiteData& suite, RunValues& run, StartupWindow& window);

// Both, in their order; whether the first selection found the station.
bool createDataModules(routines::SuiteData& suite, routines::WorkAreaData& workArea, RunValues& run, StartupWindow& window);

}  // namespace quenzo::startup
