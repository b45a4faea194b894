#pragma once

#include "settings/runvalues.h"

namespace quenzo::routines {
class SuiteData;
}

namespace quenzo::startup {

class StartupWindow;

// Finds the work station of the account that started the module and fixes
// station, loja and windowsAccount from it; puts the account name
// in the login panel and the user, station and store in the window's
// caption. Returns the station's database name, empty when no station could
// be selected.
QString selectStation(routines::SuiteData& suite, RunValues& run, StartupWindow& window);

// The store code as the caption shows it: AA.BBB.CCC/DDDD-EE.
QString punctuatedStore(const QString& loja);

}  // namespace quenzo::startup
